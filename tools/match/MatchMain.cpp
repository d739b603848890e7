// vesk-match: matches a target sound with the instrument's settings, without a host or the editor.
// An interrupted search stops within a block of its render; nothing is written.
#include "tools/ToolMain.h"
#include "tools/match/MatchTool.h"

int main (int argc, char* argv[])
{
    using namespace vesk::match;
    return vesk::tools::toolMain (argc, argv, "vesk-match", parseOptions, usage, exitRefused,
                                  [] (const auto& options, std::atomic<bool>* stop)
                                  { return runTool (options, std::cout, std::cerr, stop); });
}
