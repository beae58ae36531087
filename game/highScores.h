// The table of the five best final scores, kept in vorpelix.top.
#pragma once

#include "game.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Whose an entry is, as the file numbers it; the table shows any other number without a head.
enum EntryKind : std::int16_t { magentaEntry = 1, cyanEntry = 2, greyEntry = 3 };

struct HighScoreEntry {
    std::int16_t kind = 0; // an EntryKind, or whatever number the file holds
    std::int16_t score = 0;
    std::string name;
};

struct HighScoreTable {
    std::array<HighScoreEntry, 5> entries;
};

HighScoreTable loadHighScores();
FileProblem tryLoadHighScores(HighScoreTable& table); // the table stays as it was on a problem
void saveHighScores(const HighScoreTable& table);
void showHighScores(const Game& game, const HighScoreTable& table);
// Whether the round end offers the table to the magenta worm first: the larger total first, the
// magenta worm on equal totals.
bool magentaOfferedFirst(int magentaTotal, int cyanTotal);
// Which worms (magenta, cyan) the table takes at the round end, offered in that order.
std::array<bool, 2> tableTakes(const Game& game, HighScoreTable table, int magentaTotal,
                               int cyanTotal);
// Enters a dead worm's total into the table when it reaches a place there, asking for the name
// (in network play, the other machine's worm's name comes from there); the entry made, if any.
// `askAnyway`: the other machine's table takes it, so its player names it all the same.
std::optional<HighScoreEntry> offerHighScore(Game& game, HighScoreTable& table, const Worm& worm,
                                             int total, bool askAnyway = false);
// Writes the table with this round's entries, in the order they were made, put into the table
// as the file holds it now (`asRead`, as read before the entries, if it can no longer be read),
// under its lock; `shown` is what the window showed with the entries.
void saveRoundEntries(const Game& game, const HighScoreTable& asRead, const HighScoreTable& shown,
                      const std::vector<HighScoreEntry>& entered);
// At the start: entries kept beside the table by a game cut short go into it, when no other
// game holds its lock (else at a later round end).
void mergePendingEntries();
// A typed name as the line format can carry it back as one name.
std::string storableName(const std::string& typed);
