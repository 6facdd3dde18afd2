#include "app/DocumentsFolder.h"

#include "units/SafeFile.h"
#include "units/Utf8Text.h"

namespace documentsfolder
{

juce::File fromUserDirs (const juce::String& text, const juce::File& home)
{
    // line by line as the framework reads it: the first line that names a
    // folder there is the one
    for (auto& rawLine : juce::StringArray::fromLines (text))
    {
        const auto line = rawLine.trimStart();

        if (! line.startsWith ("XDG_DOCUMENTS_DIR"))
            continue;

        const auto path = line.replace ("$HOME", home.getFullPathName())
                              .fromFirstOccurrenceOf ("=", false, false)
                              .trim()
                              .unquoted();

        // (a File of a relative path would be taken from wherever the program runs)
        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            return juce::File (path);
    }

    return {};
}

juce::File find()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto fallback = home.getChildFile ("Documents");

    const auto read = safefile::readRegularFile (home.getChildFile (".config/user-dirs.dirs"), maxFileBytes);

    if (read.outcome != safefile::ReadResult::ok)
        return fallback;

    const auto text = utf8text::toString (static_cast<const char*> (read.data.getData()), read.data.getSize());

    if (! text.has_value())
        return fallback;

    const auto named = fromUserDirs (*text, home);
    return named != juce::File() ? named : fallback;
}

}
