#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

//==============================================================================
/**
    The chooser of a store or firmware file, in place of the framework's.

    The framework's lists a folder's names as text without looking at their
    bytes (a name that is not UTF-8 comes out as another, shorter one, and the
    chosen path with it), and its list of places reads user-dirs.dirs whole
    (a FIFO there holds the chooser for ever). This one reads the folder's
    names itself: a name that is not UTF-8 is listed escaped and refused, with
    the reason, when it is opened or chosen; its places are the root, home and
    the Documents folder the program finds itself. A file is chosen only in
    the folder shown, after that folder has been looked at again.
*/
class StoreChooser  : public juce::Component,
                      private juce::ListBoxModel,
                      private juce::Timer
{
public:
    enum class Mode { save, open };

    /** How a refusal is told (a message box, modal). */
    using Warn = std::function<void (const juce::String& text)>;

    /** wildcards: "*.xml" or "*.xml; *.txt" (matched with case). */
    StoreChooser (Mode mode, const juce::File& startFolder, const juce::String& wildcards,
                  const juce::String& fileName, Warn warn);
    ~StoreChooser() override;

    /** Shows the chooser in a modal window with this title; the file chosen,
        or File() when it was cancelled. */
    static juce::File run (const juce::String& title, Mode mode, const juce::File& startFolder,
                           const juce::String& wildcards, const juce::String& fileName, Warn warn);

    //==============================================================================
    /** One name in the folder shown, as the system gave its bytes. */
    struct Entry
    {
        std::string bytes;
        juce::String name;          // the text of the bytes; empty when they are not text
        juce::String shown;         // as the list shows it: control characters and bytes that are not text escaped
        bool isText = true;
        bool isFolder = false;
        juce::int64 size = 0;
    };

    /** At most this many names of a folder are listed. */
    static constexpr size_t maxEntries = 20000;

    /** The names of a folder: folders first, each group by name; hidden
        names and files the wildcards don't take are left out. */
    static std::vector<Entry> listFolder (const juce::File& folder, const juce::StringArray& wildcards, bool& cut);

    const juce::File& getFolder() const noexcept             { return folder; }
    const std::vector<Entry>& getEntries() const noexcept    { return entries; }

    /** Opens the folder, as the path box does. */
    void setFolder (const juce::File& newFolder);

    /** The row's folder is opened, its file chosen (double click, Return). */
    void openRow (int row);

    /** The Save / Open button. */
    void choose();

    juce::File getResult() const                             { return result; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // what a user clicks and types, reachable by the tests that drive it
    juce::ComboBox pathBox;
    std::unique_ptr<juce::Button> upButton;
    juce::ListBox list;
    juce::Label nameLabel;
    juce::TextEditor nameBox;
    juce::Label note;
    juce::TextButton actionButton, cancelButton;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

    void refresh();
    void updatePlaces();
    void pathTyped();
    void refuse (const Entry& entry);
    bool folderIsStillTheOneShown();
    void finish (const juce::File& chosen);
    void focusOnceShown();
    void timerCallback() override;

    const Mode mode;
    const juce::StringArray wildcards;
    const Warn warn;
    juce::File folder;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    std::vector<Entry> entries;
    juce::File result;
    juce::StringArray placePaths;
    bool focusGiven = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StoreChooser)
};
