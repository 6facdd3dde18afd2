// The benchmarks run in the program's own window on a simulated rack, so the
// GUI is set up as for the GUI tests (see tests/TestMain.cpp).

#include "bench/RackBenchmarks.h"
#include "bench/RackSession.h"

#include <juce_events/juce_events.h>

#include "tests/HeadlessDisplay.h"

#include <iostream>

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::cerr << "vesk_bench needs a display (run it under xvfb-run)\n";
        return 1;
    }

    // JUCE readies Xlib for other threads and installs its X error handlers
    // only for a standalone application.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    headless::makeWindowManagerAtomsExist();

    juce::ScopedJuceInitialiser_GUI juce;

    bench::RackSession::create();
    bench::registerRackBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    bench::stopRunningRecall();

    // a box nobody expected means some figure above timed a warning
    for (auto& seen : bench::RackSession::get().modalsSeen())
        std::cerr << "answered a modal box: " << seen << "\n";

    bench::RackSession::destroy();
    benchmark::Shutdown();

    // slow figures are figures (a busy machine gives them); only work that
    // did not happen fails the run
    if (bench::slowReports() > 0)
        std::cout << bench::slowReports() << " benchmark(s) ran slow: see the labels above\n";

    return bench::failures() == 0 ? 0 : 1;
}
