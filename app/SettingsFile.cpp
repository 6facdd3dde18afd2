/*
 * Loads the settings into an in-memory property set at start and writes them back when their XML
 * text has changed. The constructor checks HOME, reads the file under bounds and copies the values
 * in; an unusable file is renamed first. From then on a property change starts a timer, and the
 * timer or the destructor calls the save. The save compares freshly built text with writtenText,
 * so that string stands in for a dirty flag. One flag, mayWrite, blocks writing for the whole run
 * after a start that could not use, read or rename the file.
 */
#include "app/SettingsFile.h"
#include "app/XmlReader.h"
#include "units/SafeFile.h"
#include "units/Utf8Text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
    // the tags and attributes the properties file writes and reads
    const char* const fileTag = "PROPERTIES";
    const char* const valueTag = "VALUE";
    const char* const nameAttribute = "name";
    const char* const valueAttribute = "val";

    // a value that looks like XML is kept as a child element: never deep
    constexpr int maxNesting = 64;
    constexpr size_t maxElements = 100000;
    // Passed where the recall store passes its snapshot bound, so it limits the children of the
    // root, while maxElements limits the whole tree including XML kept inside values.
    constexpr size_t maxValues = 10000;

    // HOME's bytes as they may be shown, whatever they are
    juce::String shown (const char* bytes)
    {
        return utf8text::escaped (bytes, std::strlen (bytes)).quoted();
    }

    // Tail of the messages in checkHome. Unqualified, the name means this text; the outcome of the
    // same name is written HomeCheck::withoutSettings there.
    const char* const withoutSettings = ": the program runs without settings (none are read or saved)";

    // rename without ever replacing what is there
    bool moveWithoutReplacing (const char* from, const char* to)
    {
        // The kernel tests for the target and renames in one step, so a file that appears in
        // between is not overwritten, as it could be with a separate existence check.
        if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return true;

        // Other errors, such as EEXIST for a taken name, go back to the caller in errno, which
        // setAside reads to choose between the next name and giving up.
        if (errno != EINVAL && errno != ENOSYS)
            return false;

        // a file system that cannot: a second name, then the first one goes
        if (::link (from, to) != 0)
            return false;

        ::unlink (from);
        return true;
    }
}

//==============================================================================
SettingsFile::HomeCheck SettingsFile::checkHome()
{
    const char* home = ::getenv ("HOME");

    // An empty HOME counts as unset.
    if (home == nullptr || *home == 0)
        return { HomeCheck::withoutSettings, juce::String ("HOME is not set") + withoutSettings };

    const auto size = std::strlen (home);

    // This comes before the other checks because their messages and the later file paths turn
    // these bytes into juce strings, which expect UTF-8.
    if (! utf8text::isValid (home, size))
        return { HomeCheck::unusable, "HOME " + shown (home) + " is not valid UTF-8: set HOME to a folder whose path is UTF-8" };

    if (home[0] != '/')
        return { HomeCheck::unusable, "HOME " + shown (home) + " is not an absolute path: set HOME to the full path of a folder" };

    struct stat info {};

    if (::stat (home, &info) != 0)
        return { HomeCheck::withoutSettings, "the home folder " + shown (home) + " cannot be used ("
                                               + juce::String (std::strerror (errno)) + ")" + withoutSettings };

    if (! S_ISDIR (info.st_mode))
        return { HomeCheck::withoutSettings, "the home folder " + shown (home) + " is not a folder" + withoutSettings };

    // Creating an entry in a folder takes both write and search permission, so either one missing
    // means no settings.
    if (::access (home, W_OK | X_OK) != 0)
        return { HomeCheck::withoutSettings, "the home folder " + shown (home) + " is not writable ("
                                               + juce::String (std::strerror (errno)) + ")" + withoutSettings };

    return {};
}

//==============================================================================
SettingsFile::ReadResult SettingsFile::read (const juce::File& target)
{
    ReadResult result;
    const auto path = target.getFullPathName();
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        // No file is the normal first start: the outcome stays none and the problem stays empty.
        // Any other stat error may hide an existing file, so it becomes unreadable, which stops
        // later writes.
        if (errno == ENOENT)
            return result;

        result.outcome = ReadResult::unreadable;
        result.problem = std::strerror (errno);
        return result;
    }

    // Every refusal of the content goes through here, so an unusable result carries a reason and
    // no values.
    const auto unusable = [&result] (const juce::String& why)
    {
        result.outcome = ReadResult::unusable;
        result.problem = why;
        result.values.clear();
        return result;
    };

    // A folder or a pipe at this path stops here, before anything tries to open it.
    if (! S_ISREG (info.st_mode))
        return unusable ("not a file");

    const auto bytes = safefile::readRegularFile (target, maxFileBytes);

    if (bytes.outcome == safefile::ReadResult::tooLarge)
        return unusable ("larger than " + juce::String ((int) (maxFileBytes / 1024)) + " KiB");

    if (bytes.outcome != safefile::ReadResult::ok)
    {
        result.outcome = ReadResult::unreadable;
        result.problem = bytes.reason;
        return result;
    }

    if (bytes.data.getSize() == 0)
        return unusable ("empty");

    // The last two bounds, for one attribute value and one text element, equal the file bound, so
    // a single long value is limited just by the size of the file.
    const auto root = xmlreader::parse (bytes.data.getData(), bytes.data.getSize(),
                                        { maxFileBytes, maxNesting, maxElements, maxValues, maxFileBytes, maxFileBytes });

    if (root == nullptr)
        return unusable ("not well-formed XML within the program's bounds");

    if (root->getTagName() != fileTag)
        return unusable ("not a settings file");

    // as the properties file reads its own
    for (auto* e : root->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        // A later entry with the same name replaces the earlier one, and names differ by case. A
        // child element is turned back into one line of text without an XML header, the reverse of
        // what currentText does.
        if (name.isNotEmpty())
            result.values.set (name, e->getFirstChildElement() != nullptr
                                         ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                         : e->getStringAttribute (valueAttribute));
    }

    result.outcome = ReadResult::read;
    return result;
}

juce::File SettingsFile::setAside (const juce::File& target, juce::String& reason)
{
    const auto from = target.getFullPathName();

    // The names tried are .bad, .bad-2, .bad-3 and so on up to .bad-1000. Only a taken name moves
    // on to the next; any other error would recur, so it ends the loop.
    for (int n = 1; n <= 1000; ++n)
    {
        const auto aside = target.getSiblingFile (target.getFileName() + ".bad" + (n > 1 ? "-" + juce::String (n) : juce::String()));

        if (moveWithoutReplacing (from.toRawUTF8(), aside.getFullPathName().toRawUTF8()))
            return aside;

        if (errno != EEXIST)
            break;
    }

    reason = std::strerror (errno);
    return {};
}

//==============================================================================
SettingsFile::SettingsFile (juce::PropertiesFile::Options options)
    : file (checkHome().outcome == HomeCheck::usable ? options.getDefaultFile() : juce::File()),
      delayMs (options.millisecondsBeforeSaving)
{
    // on no file: the properties never read or write one themselves
    options.doNotSave = true;
    properties = std::make_unique<juce::PropertiesFile> (juce::File(), options);

    if (file == juce::File())
    {
        mayWrite = false;
    }
    else
    {
        auto got = read (file);
        const auto name = utf8text::escaped (file.getFullPathName()).quoted();

        if (got.outcome == ReadResult::read)
        {
            // Filling the array directly, not through setValue, sends no change message, so
            // loading does not schedule a save.
            properties->getAllProperties().addArray (got.values);
        }
        else if (got.outcome == ReadResult::unusable)
        {
            juce::String reason;
            const auto aside = setAside (file, reason);

            if (aside != juce::File())
            {
                std::cerr << "VeskRecall: the settings file " << name << " cannot be used (" << got.problem
                          << "): it is kept as " << aside.getFileName().quoted() << " and the program starts on its defaults" << std::endl;
            }
            else
            {
                // The unusable file is still in place, so saving would destroy what the user might
                // yet recover from it.
                mayWrite = false;
                std::cerr << "VeskRecall: the settings file " << name << " cannot be used (" << got.problem
                          << ") nor set aside (" << reason << "): the program starts on its defaults and does not save them" << std::endl;
            }
        }
        else if (got.outcome == ReadResult::unreadable)
        {
            mayWrite = false;
            std::cerr << "VeskRecall: the settings file " << name << " cannot be read (" << got.problem
                      << "): the program starts on its defaults and does not save them" << std::endl;
        }
    }

    // Registered after loading, and before writtenText is taken from the loaded values. With no
    // file that text is an empty document, so none is created until a setting changes.
    properties->addChangeListener (this);

    // what the file holds already needs no writing
    writtenText = currentText();
}

SettingsFile::~SettingsFile()
{
    // The last save runs while properties still exists. It compares texts and so also catches a
    // change whose message has not arrived or whose delay has not run out.
    stopTimer();
    saveIfChanged();
    properties->removeChangeListener (this);
}

juce::String SettingsFile::currentText()
{
    // the properties file's own XML form, so that either can read the other's
    juce::XmlElement doc (fileTag);
    const auto& all = properties->getAllProperties();

    for (int i = 0; i < all.size(); ++i)
    {
        // written as a character reference it would make the whole file one
        // the next start sets aside
        if (! xmlCanCarry (all.getAllKeys()[i]) || ! xmlCanCarry (all.getAllValues()[i]))
            continue;

        auto* e = doc.createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, all.getAllKeys()[i]);

        // A value that parses as XML goes in as a child element; plain text such as a path does
        // not parse and goes into the attribute.
        if (auto child = juce::parseXML (all.getAllValues()[i]))
            e->addChildElement (child.release());
        else
            e->setAttribute (valueAttribute, all.getAllValues()[i]);
    }

    return doc.toString();
}

juce::Result SettingsFile::saveIfChanged()
{
    if (! mayWrite)
        return juce::Result::fail ("the settings are not saved in this run");

    const auto text = currentText();

    if (text == writtenText)
        return juce::Result::ok();

    // On a first run the folder may not exist yet; when it does, this succeeds without doing
    // anything.
    auto result = file.getParentDirectory().createDirectory();

    if (result.failed())
        result = juce::Result::fail ("its folder cannot be made: " + result.getErrorMessage());
    else
        result = safefile::writeWhole (file, text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (result.wasOk())
    {
        // Updated on success alone: after a failure the texts still differ, so the next call tries
        // again.
        writtenText = text;
    }
    else if (! std::exchange (toldWriteFailure, true))
    {
        std::cerr << "VeskRecall: the settings file " << utf8text::escaped (file.getFullPathName()).quoted()
                  << " cannot be written (" << utf8text::escaped (result.getErrorMessage())
                  << "): changed settings are not kept" << std::endl;
    }

    return result;
}

bool SettingsFile::xmlCanCarry (const juce::String& text)
{
    // The loop ends at the terminating zero, so a zero is never tested as a character.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xfffe || c == 0xffff)
            return false;
    }

    return true;
}

void SettingsFile::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (delayMs > 0)
        startTimer (delayMs);
    else
        saveIfChanged();
}

void SettingsFile::timerCallback()
{
    // A juce timer repeats until stopped, and one save per burst is enough.
    stopTimer();
    saveIfChanged();   // a failure leaves the old file; the next change tries again
}
