// On a display without a compositing window manager a closed box leaves its
// picture on the main view until the main view is drawn again.

#include "ShellFixture.h"

#include "app/MainWindow.h"
#include "app/StoreChooser.h"

namespace
{
    // A transparent child over the whole main view: it is drawn whenever the
    // main view is, and only then (the main view draws through its cached
    // picture, which a plain expose of the window only copies).
    struct PaintProbe  : juce::Component
    {
        PaintProbe()                           { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override  { ++paints; }
        int paints = 0;
    };

    struct ShownMainView
    {
        ShownMainView()
        {
            main.onQuit = [] {};
            main.stopTimer (VeskRecall::scanTimerId);
            main.addAndMakeVisible (probe);
            probe.setBounds (main.getLocalBounds());
        }

        ShellEnvironment environment;
        MainWindow window { "VeskRecall" };
        VeskRecall& main { *window.getMainComponent() };
        PaintProbe probe;
    };
}

TEST (Redraw, TheMainViewIsDrawnAgainWhenABoxCloses)
{
    ShownMainView view;
    ASSERT_TRUE (pumpUntil ([&] { return view.probe.paints > 0; }));

    ModalAction answer ([] (juce::Component& modal)
    {
        if (auto* dialog = nameDialogIn (modal))
            dialog->okButton.triggerClick();
    });

    showMessageBox ("Warning", "No Racks Found", {});
    ASSERT_TRUE (answer.done);

    const int atClose = view.probe.paints;
    EXPECT_TRUE (pumpUntil ([&] { return view.probe.paints > atClose; }, generousWaitMs));
}

TEST (Redraw, TheMainViewIsDrawnAgainWhenTheChooserCloses)
{
    ShownMainView view;
    ASSERT_TRUE (pumpUntil ([&] { return view.probe.paints > 0; }));

    int atClose = -1;
    view.main.storeFileChooser = [&] (bool) { atClose = view.probe.paints; return juce::File(); };
    view.main.browseForStoreFile (true);
    ASSERT_GE (atClose, 0);

    EXPECT_TRUE (pumpUntil ([&] { return view.probe.paints > atClose; }, generousWaitMs));
}

// The save chooser gets a folder that is there, so it starts with an empty
// file name and not with the name of a folder that is missing.
TEST (StoreChooser, StartsInAFolderThatIsThereWithAnEmptyName)
{
    ShellEnvironment environment;
    VeskRecall main (nullptr);
    main.stopTimer (VeskRecall::scanTimerId);

    const auto stores = environment.home.getChildFile ("stores");
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    ASSERT_TRUE (documents.isAChildOf (environment.home));

    struct Case
    {
        const char* what;
        bool storesThere, documentsThere;
        juce::File expected;
    };

    const Case cases[] =
    {
        { "the remembered folder",                      true,  true,  stores },
        { "documents, when the remembered one is gone", false, true,  documents },
        { "home, when neither is there",                false, false, environment.home },
    };

    for (auto& c : cases)
    {
        stores.deleteRecursively();
        documents.deleteRecursively();

        if (c.storesThere)    stores.createDirectory();
        if (c.documentsThere) documents.createDirectory();

        main.storeFolder = stores;
        const auto start = main.storeChooserFolder();
        EXPECT_EQ (start, c.expected) << c.what;

        // what the chooser makes of it
        StoreChooser chooser (StoreChooser::Mode::save, start, "*.xml", {}, {});
        EXPECT_EQ (chooser.getFolder(), c.expected) << c.what;
        EXPECT_TRUE (chooser.nameBox.isEmpty()) << c.what << ": no file name typed in";
    }
}
