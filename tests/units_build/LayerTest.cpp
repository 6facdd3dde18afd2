#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// Each folder builds on the ones below it only: what it includes of the
// program's own folders must come from below. An include from above would
// tie the two folders together again, however it is reached.
TEST (Layers, NoFolderIncludesOneAboveIt)
{
    struct Layer { const char* folder; juce::StringArray mayInclude; };

    const Layer layers[] =
    {
        { "units",    { "units" } },
        { "sim",      { "sim", "units" } },
        { "controls", { "controls", "units", "resources" } },
        { "widgets",  { "widgets", "units", "resources" } },
        { "editors",  { "editors", "widgets", "controls", "units", "resources" } },
    };

    const juce::File root (VESK_SOURCE_DIR);
    const juce::StringArray ownFolders { "units", "sim", "controls", "widgets", "editors", "app", "resources", "bench", "tests", "tools" };

    for (auto& layer : layers)
    {
        const auto files = root.getChildFile (layer.folder).findChildFiles (juce::File::findFiles, true, "*.h;*.cpp");
        EXPECT_FALSE (files.isEmpty()) << layer.folder;

        for (auto& file : files)
        {
            juce::StringArray lines;
            lines.addLines (file.loadFileAsString());

            for (auto& line : lines)
            {
                if (! line.startsWith ("#include \""))
                    continue;

                const auto included = line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
                const auto folder = included.upToFirstOccurrenceOf ("/", false, false);

                if (included.contains ("/") && ownFolders.contains (folder))
                {
                    EXPECT_TRUE (layer.mayInclude.contains (folder))
                        << file.getRelativePathFrom (root) << " includes " << included;
                }
            }
        }
    }
}
