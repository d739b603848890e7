// Replays answers and seeded mutations of them through the answer reader's fuzz check, so the check and the
// reader's invariants run in every test build, not only in the clang fuzz build.
#include "tools/fuzz/UpdateAnswerFuzz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// Each seed is checked as it is, then in 3000 mutated copies. A mutated copy gets one to four
// edits: replace a byte, insert one, or erase one to three. The fixed mutator seed makes every run
// replay the same inputs.
TEST (UpdateAnswerFuzz, SeedsAndTheirMutationsKeepTheReadersPromises)
{
    const std::vector<std::string> seeds = {
        R"({"latest": " 1.2.0 ", "page": "https://tolmar.audio/vesk", "download": {"linux": "https://d/v.tgz"}})",
        R"({"linuxVersion": 2, "version": "1.0", "page": "https://t.audio/\u00fc\ud83d\ude00"})",
        R"j({"latest": "1.2", "page": "javascript:alert(1)", "n": [1, -2.5e3, true, null, {"a": []}]})j",
        "\xef\xbb\xbf{\"version\": \"1.2\\t\", \"download\": {\"linux\": \"file:///x\"}}",
        R"([[[[[[[[[[[[[[[[[[[["deep"]]]]]]]]]]]]]]]]]]])",
    };
    std::mt19937 mutator (4242);
    // Bytes for replacement and insertion; the sizeof − 1 below excludes the terminating zero.
    const char tokens[] = "{}[]\":,\\u0123456789.-eE tfnlr\x01\xc3\xa9\xed\xa0\x80";
    for (const auto& seed : seeds)
    {
        tolmar::updates::fuzz::checkUpdateAnswer (reinterpret_cast<const std::uint8_t*> (seed.data()), seed.size());
        for (int round = 0; round < 3000; ++round)
        {
            auto text = seed;
            const auto edits = 1 + (int) (mutator() % 4);
            // Erasing can empty the text, and then the remaining edits are skipped, since `%
            // text.size()` needs a non-empty string.
            for (int e = 0; e < edits && ! text.empty(); ++e)
            {
                const auto at = mutator() % text.size();
                switch (mutator() % 3)
                {
                case 0:
                    text[at] = tokens[mutator() % (sizeof (tokens) - 1)];
                    break;
                case 1:
                    text.insert (at, 1, tokens[mutator() % (sizeof (tokens) - 1)]);
                    break;
                default:
                    // std::string::erase stops at the end, so erasing near the last byte never
                    // overruns.
                    text.erase (at, 1 + mutator() % 3);
                    break;
                }
            }
            tolmar::updates::fuzz::checkUpdateAnswer (reinterpret_cast<const std::uint8_t*> (text.data()), text.size());
        }
    }
    // The loop itself makes no gtest assertion, so the pass is recorded explicitly.
    SUCCEED();
}
