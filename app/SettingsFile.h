#pragma once

#include <juce_data_structures/juce_data_structures.h>

//==============================================================================
/**
    Writes the user settings of an ApplicationProperties whole, or not at all.

    The properties file's own writer can leave a cut-off file behind on a full
    disk, so the file is opened with saving switched off and this writes it
    instead, in the same form, the given delay after the last change and once
    more when it goes. A failed write keeps the old file as it was; as
    before, nothing is reported.
*/
class SettingsFile  : private juce::ChangeListener,
                      private juce::Timer
{
public:
    /** Opens the settings with these options (saving switched off in them). */
    SettingsFile (juce::ApplicationProperties& settings, juce::PropertiesFile::Options options);

    /** Writes a change not yet written. */
    ~SettingsFile() override;

    /** Writes the settings when they differ from what was last read or written. */
    juce::Result saveIfChanged();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    juce::String currentText();

    juce::ApplicationProperties& settings;
    const juce::File file;
    const int delayMs;
    juce::String writtenText;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
