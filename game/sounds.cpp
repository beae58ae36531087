// Every text the speaker plays.
#include "sounds.h"

#include <array>

const std::string setUpMusic = "mbmlt255";
const std::string roundEndTune = "o3l64d<bgebgecgec<a>ec<af#>c<af#daf#d<b>f#d<bg>d";

namespace {
struct EffectText {
    SoundEffect effect;
    const char* text;
};

constexpr EffectText effectTexts[] = {
    {noSound, ""},
    {soundFood1, "l64o4cag"},
    {soundFood2, "l64o4gde"},
    {soundFood3, "l64o3edc"},
    {soundFood4, "l64o3gae"},
    {soundPoop, "l64o1cdc#<g#gdc#p16cpc#"},
    {soundItemBlinks, "l32o2cf#"},
    {soundHoleAppears, "l64o2cpepcpepgpepgpbpgpbp>dp<bp>dpf#"},
    {soundWormSinks, "l64o3cpepcpepgpepgpbpgpbp>dp<bp>dpf#"},
    {soundHoleBlinks, "o1c#8c8o0c#16c16"},
    {soundHoleDropsPoop, "l64o1cdc#<g#c#"},
};

// One text for every effect, in the order of the effects, so that an effect is its own index.
constexpr bool coversEveryEffect() {
    // The size test catches a missing or extra entry, the loop one out of place.
    if (std::size(effectTexts) != size_t(soundEffectCount)) return false;
    for (size_t i = 0; i < std::size(effectTexts); ++i)
        if (size_t(effectTexts[i].effect) != i) return false;
    return true;
}
// Adding an effect without its text in the same position stops the build here.
static_assert(coversEveryEffect(), "every sound effect needs its text, in the enum's order");
} // namespace

const std::string& soundEffectText(SoundEffect effect) {
    // Built once, on the first call. Being static, the strings outlive the call, so the returned
    // reference stays valid for later use.
    static const auto texts = [] {
        std::array<std::string, soundEffectCount> all;
        for (const EffectText& entry : effectTexts) all[size_t(entry.effect)] = entry.text;
        return all;
    }();
    // The effect is used directly as the index, so it must be a real effect, from noSound up to
    // but not including soundEffectCount.
    return texts[size_t(effect)];
}
