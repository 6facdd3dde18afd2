#include "app/SettingsFile.h"
#include "units/SafeFile.h"

SettingsFile::SettingsFile (juce::ApplicationProperties& s, juce::PropertiesFile::Options options)
    : settings (s),
      file (options.getDefaultFile()),
      delayMs (options.millisecondsBeforeSaving)
{
    options.doNotSave = true;
    settings.setStorageParameters (options);

    if (auto* props = settings.getUserSettings())
        props->addChangeListener (this);

    // what the file holds already needs no writing
    writtenText = currentText();
}

SettingsFile::~SettingsFile()
{
    stopTimer();
    saveIfChanged();

    if (auto* props = settings.getUserSettings())
        props->removeChangeListener (this);
}

juce::String SettingsFile::currentText()
{
    // the properties file's own XML form, so that either can read the other's
    juce::XmlElement doc ("PROPERTIES");

    if (auto* props = settings.getUserSettings())
    {
        const auto& all = props->getAllProperties();

        for (int i = 0; i < all.size(); ++i)
        {
            auto* e = doc.createNewChildElement ("VALUE");
            e->setAttribute ("name", all.getAllKeys()[i]);

            if (auto child = juce::parseXML (all.getAllValues()[i]))
                e->addChildElement (child.release());
            else
                e->setAttribute ("val", all.getAllValues()[i]);
        }
    }

    return doc.toString();
}

juce::Result SettingsFile::saveIfChanged()
{
    const auto text = currentText();

    if (text == writtenText)
        return juce::Result::ok();

    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("could not create " + file.getParentDirectory().getFullPathName());

    auto result = safefile::writeWhole (file, text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (result.wasOk())
        writtenText = text;

    return result;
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
    stopTimer();
    saveIfChanged();   // a failure leaves the old file; the next change tries again
}
