#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

//==============================================================================
/**
    The user settings (~/.config/VeskRecall/VeskRecall.settings), read and
    written by the program itself rather than by the properties file.

    The properties file's own reader takes the file whole and without bounds
    (deep nesting overflows its stack, its compressed form inflates without
    limit), so the properties are opened on no file at all and filled from
    what this read: at most maxFileBytes, parsed by expat. A file it cannot
    use is set aside under a name that says so, said in one line on standard
    error, and the program starts on its defaults.

    Its writer can leave a cut-off file behind on a full disk, so this writes
    the file instead, whole, in the same form, the given delay after the last
    change and once more when it goes. A failed write keeps the old file as
    it was and is said in one line on standard error, once a run. A value
    that XML 1.0 cannot carry (a control character) is not written: the
    file is always one the next start reads.
*/
class SettingsFile  : private juce::ChangeListener,
                      private juce::Timer
{
public:
    /** Reads the settings file these options name (none when HOME cannot be
        used; see checkHome). */
    explicit SettingsFile (juce::PropertiesFile::Options options);

    /** Writes a change not yet written. */
    ~SettingsFile() override;

    /** The settings, read and changed as any properties. */
    juce::PropertiesFile* getUserSettings()     { return properties.get(); }

    /** Writes the settings when they differ from what was last read or
        written; the first failure of a run is said on standard error. */
    juce::Result saveIfChanged();

    /** True when XML 1.0 can carry the text: no control character other
        than tab, line feed and carriage return, no U+FFFE or U+FFFF. */
    static bool xmlCanCarry (const juce::String& text);

    /** Where the settings are written; File() in a run without settings. */
    const juce::File& getFile() const           { return file; }

    //==============================================================================
    /** A settings file holds a path or two: a few hundred bytes. */
    static constexpr size_t maxFileBytes = 1024 * 1024;

    struct ReadResult
    {
        enum Outcome
        {
            none,           // there is no file: the defaults, nothing said
            read,           // values holds what it held
            unusable,       // too large, malformed or not a settings file: set it aside
            unreadable      // could not be read now: left alone, and not written over
        };

        Outcome outcome = none;
        juce::StringPairArray values { false };
        juce::String problem;                   // why it is unusable or unreadable
    };

    /** Reads a settings file in the form written, with the bounds above. */
    static ReadResult read (const juce::File& file);

    /** Moves an unusable file to a name beside it that says so
        (NAME.bad, then NAME.bad-2 and on), never over another file;
        File() when it could not be moved, and reason says why. */
    static juce::File setAside (const juce::File& file, juce::String& reason);

    //==============================================================================
    struct HomeCheck
    {
        enum Outcome
        {
            usable,
            withoutSettings,    // unset, missing or not writable: run, but read and write no settings
            unusable            // not UTF-8 or not absolute: the framework itself cannot take it
        };

        Outcome outcome = usable;
        juce::String problem;   // one line, saying what follows
    };

    /** Looks at HOME's bytes before any text is made of them. */
    static HomeCheck checkHome();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    juce::String currentText();

    const juce::File file;
    const int delayMs;
    std::unique_ptr<juce::PropertiesFile> properties;
    bool mayWrite = true;
    bool toldWriteFailure = false;
    juce::String writtenText;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
