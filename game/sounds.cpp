// Every text the speaker plays, and the pace of a worm by the food it has eaten.
#include "game.h"

#include <array>

const std::string setUpMusic = "mbmlt255";
const std::string roundEndTune = "o3l64d<bgebgecgec<a>ec<af#>c<af#daf#d<b>f#d<bg>d";

const std::string& soundEffectText(SoundEffect effect) {
    static const std::array<std::string, 11> texts = {"",
                                                      "l64o4cag",
                                                      "l64o4gde",
                                                      "l64o3edc",
                                                      "l64o3gae",
                                                      "l64o1cdc#<g#gdc#p16cpc#",
                                                      "l32o2cf#",
                                                      "l64o2cpepcpepgpepgpbpgpbp>dp<bp>dpf#",
                                                      "l64o3cpepcpepgpepgpbpgpbp>dp<bp>dpf#",
                                                      "o1c#8c8o0c#16c16",
                                                      "l64o1cdc#<g#c#"};
    return texts[effect];
}

int stepTicks(int eatenCount) {
    struct Band {
        int upTo, ticks;
    };
    constexpr Band bands[] = {{0, 16},  {1, 15}, {2, 14}, {3, 13}, {5, 12}, {10, 11},
                              {15, 10}, {25, 9}, {35, 8}, {45, 7}, {55, 6}, {70, 5}};
    for (const Band& band : bands)
        if (eatenCount <= band.upTo) return band.ticks;
    return 5;
}
