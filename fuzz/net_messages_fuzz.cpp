// The reader of the other machine's messages: any bytes as a message, then as what the game
// does with it (a round's level through the level reader, keys and checks through the lockstep).
#include "fuzz_support.h"
#include "headless.h"
#include "lockstep.h"
#include "netMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    const std::string bytes = fuzz::text(data, size);
    NetMessage message;
    std::string why = decodeMessage(bytes, message);
    if (!why.empty()) {
        require(message.kind == NetKind::hello && message.levelBytes.empty() &&
                    message.name.empty(),
                "a refused message keeps nothing: " + why);
        return 0;
    }
    require(encodeMessage(message) == bytes, "an accepted message is written back byte for byte");
    require(message.name.size() <= sentNameLimit, "a name fits the table");
    require(message.levelBytes.size() <= sentLevelLimit, "a level within its limit");
    if (message.kind == NetKind::round) {
        headlessReset();
        LevelFile level;
        FileProblem problem = tryReadLevelBytes("sent", message.levelBytes, level);
        if (problem.any())
            require(!problem.reason.empty(), "a refused level says why");
        else
            levelRowsProblem(level);
    }
    Lockstep lockstep;
    startLockstep(lockstep, message.inputDelay, message.roundTag);
    std::string taken = takePeerMessage(lockstep, message, 0);
    if (message.kind == NetKind::keys && taken.empty())
        require(message.number == 0 && peerKeysArrived(lockstep, 0), "only the due tick is taken");
    if (message.kind == NetKind::recent && taken.empty())
        for (std::size_t i = 0; i < message.recentKeys.size(); ++i)
            require(peerKeysArrived(lockstep, long(message.number + i)) &&
                        peerKeys(lockstep, long(message.number + i)) == message.recentKeys[i],
                    "the copies' keys are taken as they came");
    if (message.kind == NetKind::recent)
        require(lockstep.peer.size() <= lockstep.own.size() + std::size_t(lockstep.inputDelay) + 1,
                "no copy beyond what the other machine could have stamped");
    return 0;
}
