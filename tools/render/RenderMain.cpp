// vesk-render: builds the instrument the way a host does and renders it to a WAV file without a host.
// Interrupted renders stop between blocks, so no half-written file is left behind.
#include "tools/ToolMain.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderTool.h"

int main (int argc, char* argv[])
{
    using namespace vesk::render;
    return vesk::tools::toolMain (argc, argv, "vesk-render", parseOptions, usage, exitRefused,
                                  [] (const auto& options, std::atomic<bool>* stop)
                                  { return runTool (options, std::cout, std::cerr, stop); });
}
