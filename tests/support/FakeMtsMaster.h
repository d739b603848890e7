// The stand-in MTS-ESP library built for the tests, reached through the same loaded instance the
// tuning's client uses, so a test can connect a master and retune notes.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace vesk::test
{
// The fake library's controls, reached through the same loaded instance the client uses.
class FakeMaster
{
public:
    explicit FakeMaster (const char* path)
        : handle (dlopen (path, RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_NE (handle, nullptr) << dlerror();
        find (clientCount, "FakeMts_ClientCount");
        find (setMaster, "FakeMts_SetMaster");
        find (setRetuning, "FakeMts_SetRetuning");
        find (setFiltered, "FakeMts_SetFiltered");
        find (setChannelShift, "FakeMts_SetChannelShift");
        find (reset, "FakeMts_Reset");
        reset();
    }
    ~FakeMaster()
    {
        reset();
        dlclose (handle);
    }

    int (*clientCount)() = nullptr;
    void (*setMaster) (bool) = nullptr;
    void (*setRetuning) (int, double) = nullptr;
    void (*setFiltered) (int, bool) = nullptr;
    void (*setChannelShift) (int, double) = nullptr;
    void (*reset)() = nullptr;

private:
    void* handle;

    template <typename Function> void find (Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (dlsym (handle, name));
        ASSERT_NE (function, nullptr) << name;
    }
};

} // namespace vesk::test
