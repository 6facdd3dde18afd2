#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "HeadlessDisplay.h"

#if VESK_GUI_TESTS
 #include "app/DisplayConnection.h"
#endif

#include <link.h>

#include <cstring>

// Under AddressSanitizer, the leak check at exit is skipped in a test process
// that loaded Mesa's software renderer. The driver (built without frame
// pointers, so its stacks can't be told apart) leaves blocks of its own at
// exit, and JUCE never frees the visual it takes for each GL context
// (juce_OpenGL_linux_X11.h:122, glXGetVisualFromFBConfig without XFree).
// Such a process is still checked for every memory error; the GL tests are a
// handful, and every other test process keeps its leak check.
namespace
{
    bool glDriverWasLoaded = false;

    bool glDriverLoaded()
    {
        return dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void*)
        {
            return info->dlpi_name != nullptr && std::strstr (info->dlpi_name, "_dri.so") != nullptr ? 1 : 0;
        }, nullptr) != 0;
    }
}

#if defined (__SANITIZE_THREAD__)
 #include <dlfcn.h>

// ThreadSanitizer ignores what Mesa's software renderer calls (see
// tests/sanitizers/thread.supp), and ends the process when a library it
// ignores is unloaded: the driver goes when JUCE closes its display at the
// end. A driver that was loaded stays loaded until the process is gone.
namespace
{
    void keepGLDriverLoaded()
    {
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void*)
        {
            if (info->dlpi_name != nullptr && std::strstr (info->dlpi_name, "_dri.so") != nullptr)
                dlopen (info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);   // the reference is kept for good

            return 0;
        }, nullptr);
    }
}
#else
namespace
{
    void keepGLDriverLoaded() {}
}
#endif

extern "C" __attribute__ ((visibility ("default"), used)) int __lsan_is_turned_off()
{
    return glDriverWasLoaded ? 1 : 0;
}

// The message manager exists for every test: timers, async updates and
// components need it, and logic tests don't mind it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // JUCE readies Xlib for other threads and installs its X error handlers
    // only for a standalone application; window and GL tests need the same,
    // or Xvfb without a window manager ends the process on a BadAtom error.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    const bool hasDisplay = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();

    if (hasDisplay)
        headless::makeWindowManagerAtomsExist();

    juce::ScopedJuceInitialiser_GUI juce;

   #if VESK_GUI_TESTS
    if (hasDisplay)
        displayconnection::open();   // as the program opens it
   #endif

    const auto result = RUN_ALL_TESTS();
    glDriverWasLoaded = glDriverLoaded();   // the driver may be gone by the leak check
    keepGLDriverLoaded();
    return result;
}
