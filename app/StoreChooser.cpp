/*
 * Shows a modal file chooser that reads folders as raw bytes, so that names which are not valid
 * UTF-8 can be listed and explained but not chosen. run() builds the dialog, blocks until it
 * closes and returns the result, an empty file meaning cancelled. Moves to another folder go
 * through setFolder() and refresh(), which fill entries, the rows the list paints and openRow()
 * and choose() index into. refresh() also records the folder's device and inode, and choose()
 * compares them again just before finish() stores the result.
 */
#include "app/StoreChooser.h"

#include "app/DocumentsFolder.h"
#include "units/Utf8Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace
{
    // Follows links, so a link to a folder counts as one. The contents of info mean something only
    // when this returns true.
    bool statFolder (const juce::File& folder, struct stat& info)
    {
        return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
    }

    juce::String sizeText (juce::int64 size)
    {
        return juce::File::descriptionOfSizeInBytes (size);
    }
}

//==============================================================================
StoreChooser::StoreChooser (Mode m, const juce::File& startFolder, const juce::String& wildcardText,
                            const juce::String& fileName, Warn w)
    : pathBox ("path"),
      list ("files", this),
      nameLabel ("f", "file:"),
      actionButton (m == Mode::save ? "Save" : "Open"),
      cancelButton ("Cancel"),
      mode (m),
      wildcards (juce::StringArray::fromTokens (wildcardText, ";", {})),
      warn (std::move (w))
{
    addAndMakeVisible (pathBox);
    pathBox.setEditableText (true);
    pathBox.onChange = [this] { pathTyped(); };

    upButton.reset (getLookAndFeel().createFileBrowserGoUpButton());
    addAndMakeVisible (*upButton);
    upButton->setTooltip ("Go up to parent directory");
    upButton->onClick = [this] { setFolder (folder.getParentDirectory()); };

    addAndMakeVisible (list);
    list.setOutlineThickness (1);
    list.setColour (juce::ListBox::outlineColourId, findColour (juce::ComboBox::outlineColourId));

    addAndMakeVisible (nameBox);
    nameBox.setMultiLine (false);
    nameBox.setSelectAllWhenFocused (true);
    nameBox.setText (fileName, false);
    nameBox.onReturnKey = [this] { choose(); };
    nameBox.onEscapeKey = [this] { finish ({}); };   // the box keeps Escape from the window
    // A highlighted row is enough to enable the button, because choose() falls back to that row
    // when the box is empty.
    nameBox.onTextChange = [this] { actionButton.setEnabled (nameBox.getText().isNotEmpty() || list.getSelectedRow() >= 0); };

    addAndMakeVisible (nameLabel);
    nameLabel.attachToComponent (&nameBox, true);

    addAndMakeVisible (note);
    note.setJustificationType (juce::Justification::centredLeft);

    addAndMakeVisible (actionButton);
    actionButton.onClick = [this] { choose(); };
    addAndMakeVisible (cancelButton);
    cancelButton.onClick = [this] { finish ({}); };

    // the start folder is the program's own, but no name that is not text is
    // ever taken for one
    auto start = startFolder;

    if (! utf8text::holdsValidText (start.getFullPathName()) || ! start.isDirectory())
        start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The places go in first: filling them clears the path box, and setFolder() then writes the
    // current path into it.
    updatePlaces();
    setFolder (start);
    actionButton.setEnabled (nameBox.getText().isNotEmpty());
    // Comes last because it triggers resized(), which uses upButton and so needs it to exist.
    setSize (600, 500);
}

StoreChooser::~StoreChooser()
{
    stopTimer();
    // The list is a member and this object is its model, so the link is cut before the members are
    // destroyed.
    list.setModel (nullptr);
}

juce::File StoreChooser::run (const juce::String& title, Mode mode, const juce::File& startFolder,
                              const juce::String& wildcards, const juce::String& fileName, Warn warn)
{
    // The chooser lives on the stack and the dialog is told not to own it. That works because
    // runModal() returns only once the dialog is done, and the result is read after that.
    StoreChooser chooser (mode, startFolder, wildcards, fileName, std::move (warn));

    // Leaves room for the window's frame on small screens: a user area of 800 by 480 gives 600 by
    // 400, while a large one leaves the 600 by 500 set by the constructor.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        chooser.setSize (juce::jmin (chooser.getWidth(), display->userArea.getWidth() - 40),
                         juce::jmin (chooser.getHeight(), display->userArea.getHeight() - 80));

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.content.setNonOwned (&chooser);
    options.dialogBackgroundColour = chooser.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;

    options.runModal();
    return chooser.getResult();
}

//==============================================================================
std::vector<StoreChooser::Entry> StoreChooser::listFolder (const juce::File& folder, const juce::StringArray& patterns, bool& cut)
{
    std::vector<Entry> found;
    cut = false;

    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return found;

    // Entries are looked up relative to the open folder, by their raw bytes. This works for names
    // that cannot become a juce::String, and it stays with the same folder if its path is given to
    // another one meanwhile.
    const int dirFd = ::dirfd (dir);

    while (auto* e = ::readdir (dir))
    {
        const std::string bytes (e->d_name);

        if (bytes.empty() || bytes[0] == '.')
            continue;   // ".", ".." and hidden names, as the framework's chooser leaves them out

        struct stat info {};
        // The flag 0 follows links, so a link to a folder can be entered. An entry that cannot be
        // looked up, such as a broken link, is treated as a file of size 0.
        const bool there = ::fstatat (dirFd, e->d_name, &info, 0) == 0;

        Entry entry;
        entry.bytes = bytes;
        entry.isFolder = there && S_ISDIR (info.st_mode);
        entry.size = there ? (juce::int64) info.st_size : 0;

        if (! entry.isFolder)
        {
            // Matches the raw name, with case: "*.txt" does not take "A.TXT". With no patterns no
            // file is listed, while folders skip this test.
            const bool wanted = std::any_of (patterns.begin(), patterns.end(), [&bytes] (const juce::String& p)
            {
                return ::fnmatch (p.trim().toRawUTF8(), bytes.c_str(), 0) == 0;
            });

            if (! wanted)
                continue;
        }

        const auto text = utf8text::toString (bytes);
        entry.isText = text.has_value();
        entry.name = text.value_or (juce::String());
        entry.shown = utf8text::escaped (bytes);

        // Tested only once an entry is known to be wanted, so hidden and filtered names do not
        // count, and cut is set only if at least one more entry would have been listed. Those kept
        // are the first in the order the system returns them, since sorting comes later.
        if (found.size() == maxEntries)
        {
            cut = true;
            break;
        }

        found.push_back (std::move (entry));
    }

    ::closedir (dir);

    // Folders come first, then natural order, which puts "take 2" before "take 10".
    std::sort (found.begin(), found.end(), [] (const Entry& a, const Entry& b)
    {
        if (a.isFolder != b.isFolder)
            return a.isFolder;

        return a.shown.compareNatural (b.shown) < 0;
    });

    return found;
}

void StoreChooser::setFolder (const juce::File& newFolder)
{
    // A path that is not valid text is ignored and the folder shown stays as it is.
    if (! utf8text::holdsValidText (newFolder.getFullPathName()))
        return;

    folder = newFolder;
    refresh();
}

void StoreChooser::refresh()
{
    // The identity is taken before the listing. Should the folder be replaced between the two, the
    // recorded numbers belong to the old one and the check in choose() fails instead of passing
    // unnoticed.
    struct stat info {};
    const bool there = statFolder (folder, info);
    folderDevice = there ? info.st_dev : 0;
    folderInode = there ? info.st_ino : 0;

    // errno is read straight after access() failed, before another call can change it. Reading the
    // names needs R_OK, reaching what they stand for needs X_OK.
    const int openError = there && ::access (folder.getFullPathName().toRawUTF8(), R_OK | X_OK) != 0 ? errno : 0;

    bool cut = false;
    entries = listFolder (folder, wildcards, cut);

    // Row numbers from the previous folder would point at unrelated entries, so the selection is
    // dropped.
    list.deselectAllRows();
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen (0);
    list.repaint();

    // Sent without notification, as onChange would call pathTyped() and come back here.
    pathBox.setText (folder.getFullPathName(), juce::dontSendNotification);
    // The root is its own parent, so there the button is disabled.
    upButton->setEnabled (folder.getParentDirectory() != folder);

    const bool anyNotText = std::any_of (entries.begin(), entries.end(), [] (const Entry& e) { return ! e.isText; });
    juce::StringArray notes;

    if (! there)
        notes.add ("This folder is not there.");
    else if (openError != 0)
        notes.add ("This folder cannot be read (" + juce::String (std::strerror (openError)) + ").");

    if (anyNotText)
        notes.add ("Greyed names are not valid UTF-8 (bytes shown as \\xHH): they cannot be used here.");

    if (cut)
        notes.add ("Only the first " + juce::String ((int) maxEntries) + " names are listed.");

    note.setText (notes.joinIntoString (" "), juce::dontSendNotification);
    actionButton.setEnabled (nameBox.getText().isNotEmpty());
}

void StoreChooser::updatePlaces()
{
    pathBox.clear (juce::dontSendNotification);
    placePaths.clear();

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto documents = documentsfolder::find();

    const std::pair<juce::String, juce::File> places[] = { { "/", juce::File ("/") },
                                                           { "Home folder", home },
                                                           { "Documents", documents } };

    for (auto& [name, place] : places)
    {
        // A place that is missing or already in the box is left out, for example when the
        // documents folder is the home folder itself.
        if (! place.isDirectory() || placePaths.contains (place.getFullPathName()))
            continue;

        placePaths.add (place.getFullPathName());
        // The id is the count after adding, so ids start at 1 and id - 1 is the index into
        // placePaths. If the home folder were missing, "/" would have id 1 and "Documents" id 2.
        pathBox.addItem (name, placePaths.size());
    }
}

void StoreChooser::pathTyped()
{
    const int id = pathBox.getSelectedId();

    // An id in this range means one of the places was picked. Other text gives 0 and is handled as
    // a path below.
    if (id > 0 && id <= placePaths.size())
    {
        setFolder (juce::File (placePaths[id - 1]));
        return;
    }

    const auto typed = pathBox.getText().trim().unquoted();

    // Relative text is not resolved against anything; the box goes back to showing the current
    // folder.
    if (! juce::File::isAbsolutePath (typed))
    {
        pathBox.setText (folder.getFullPathName(), juce::dontSendNotification);
        return;
    }

    // the nearest folder that is there, as the framework's box goes
    for (juce::File f (typed);; f = f.getParentDirectory())
    {
        // Climbs until something exists: "/home/u/gone/x" with only /home/u present opens /home/u.
        if (f.isDirectory())
        {
            setFolder (f);
            return;
        }

        // Only the root equals its own parent, so this ends the loop even if no folder was found.
        if (f.getParentDirectory() == f)
            break;
    }
}

//==============================================================================
void StoreChooser::refuse (const Entry& entry)
{
    if (warn)
        warn (entry.shown.quoted() + (entry.isFolder ? " cannot be opened" : " cannot be used")
              + ": its name is not valid UTF-8, which the program cannot take as a path. Rename it to use it.");
}

bool StoreChooser::folderIsStillTheOneShown()
{
    struct stat info {};

    // Device and inode are compared because the path alone would look unchanged after another
    // folder was moved or mounted there. refresh() stores 0 for a folder that was absent, which
    // must not count as a match.
    if (statFolder (folder, info) && info.st_dev == folderDevice && info.st_ino == folderInode && folderInode != 0)
        return true;

    if (warn)
        warn ("The folder " + utf8text::escaped (folder.getFullPathName()).quoted()
              + " is no longer the one listed: look at it again before choosing.");

    // Lists what is there now and records its identity, so choosing again after this passes if
    // nothing else changes.
    refresh();
    return false;
}

void StoreChooser::openRow (int row)
{
    if (row < 0 || row >= (int) entries.size())
        return;

    // A copy, because setFolder() refills entries and would leave a reference into the old
    // contents.
    const auto entry = entries[(size_t) row];

    if (! entry.isText)
    {
        refuse (entry);
        return;
    }

    if (entry.isFolder)
    {
        setFolder (folder.getChildFile (entry.name));
        return;
    }

    nameBox.setText (entry.name, false);
    choose();
}

void StoreChooser::choose()
{
    const auto name = nameBox.getText();

    if (name.isEmpty())
    {
        // nothing typed: the highlighted row is what is meant
        if (const int row = list.getSelectedRow(); row >= 0 && row < (int) entries.size())
        {
            // Folders and names that are not text take the same path as a double click: the one is
            // entered, the other refused.
            if (! entries[(size_t) row].isText || entries[(size_t) row].isFolder)
            {
                openRow (row);
                return;
            }

            nameBox.setText (entries[(size_t) row].name, false);
            // Goes one level deep only: a text entry has a name that is not empty, so the second
            // call passes this branch.
            choose();
        }

        return;
    }

    // Such text moves the view but chooses nothing yet. "sub/a.txt" opens sub and leaves "a.txt"
    // in the box for a second confirmation. If neither the path nor its parent is a folder, both
    // stay as they are.
    if (name.containsChar ('/') || name == "." || name == "..")
    {
        // a path typed: go to its folder and show it before anything is chosen
        const auto typed = folder.getChildFile (name);

        if (typed.isDirectory())
        {
            setFolder (typed);
            nameBox.setText ({}, false);
        }
        else if (typed.getParentDirectory().isDirectory())
        {
            setFolder (typed.getParentDirectory());
            nameBox.setText (typed.getFileName(), false);
        }

        actionButton.setEnabled (nameBox.getText().isNotEmpty());
        return;
    }

    const auto chosen = folder.getChildFile (name);

    // The name of an existing folder is entered, never returned as the chosen file.
    if (chosen.isDirectory())
    {
        setFolder (chosen);
        nameBox.setText ({}, false);
        return;
    }

    // The last test before the result is set, to keep the gap between looking and returning short.
    if (! folderIsStillTheOneShown())
        return;

    finish (chosen);
}

void StoreChooser::finish (const juce::File& chosen)
{
    // Stored before the modal state ends, since run() reads it as soon as runModal() returns.
    // Closing the window by other means leaves result untouched.
    result = chosen;

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (chosen != juce::File() ? 1 : 0);
}

//==============================================================================
int StoreChooser::getNumRows()
{
    return (int) entries.size();
}

void StoreChooser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list may ask to paint rows past the last entry, to fill its visible height.
    if (row < 0 || row >= (int) entries.size())
        return;

    const auto& entry = entries[(size_t) row];
    auto& lf = getLookAndFeel();

    if (selected)
        g.fillAll (lf.findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    const int x = 32;

    if (auto* icon = entry.isFolder ? lf.getDefaultFolderImage() : lf.getDefaultDocumentFileImage())
        icon->drawWithin (g, juce::Rectangle<float> (2.0f, 2.0f, x - 4.0f, (float) height - 4.0f),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    auto text = lf.findColour (selected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                        : juce::DirectoryContentsDisplayComponent::textColourId);
    g.setColour (entry.isText ? text : text.withMultipliedAlpha (0.5f));
    g.setFont ((float) height * 0.7f);

    // The size column takes a quarter of the row up to 100 pixels: a row 200 wide gives it 50, one
    // 580 wide gives it 100. Folders show no size and leave that space to the name.
    const int sizeWidth = entry.isFolder ? 0 : juce::jmin (100, width / 4);
    g.drawFittedText (entry.shown, x, 0, width - x - sizeWidth - 4, height, juce::Justification::centredLeft, 1);

    if (! entry.isFolder)
        g.drawFittedText (sizeText (entry.size), width - sizeWidth - 4, 0, sizeWidth, height, juce::Justification::centredRight, 1);
}

void StoreChooser::selectedRowsChanged (int row)
{
    // Row is -1 when nothing is selected. Highlighting a folder leaves the text in the box as it
    // was.
    if (row >= 0 && row < (int) entries.size())
    {
        const auto& entry = entries[(size_t) row];

        // a file's name goes into the box; a name that is not text never does
        if (entry.isText && ! entry.isFolder)
            nameBox.setText (entry.name, false);
    }

    actionButton.setEnabled (nameBox.getText().isNotEmpty() || row >= 0);
}

void StoreChooser::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    openRow (row);
}

void StoreChooser::returnKeyPressed (int row)
{
    openRow (row);
}

// Being shown can change through this component's own visibility or through a parent, so both
// callbacks lead to the same place.
void StoreChooser::visibilityChanged()         { focusOnceShown(); }
void StoreChooser::parentHierarchyChanged()    { focusOnceShown(); }

void StoreChooser::focusOnceShown()
{
    // Polls every 50 ms for as long as the chooser is showing, as timerCallback() does not stop
    // itself once the focus has been given.
    if (isShowing())
        startTimer (50);
    else
        stopTimer();
}

void StoreChooser::timerCallback()
{
    // typing goes to the name once the window has the keys, unless the user
    // has clicked somewhere in it first
    auto* peer = getPeer();

    if (peer == nullptr || ! peer->isFocused())
        return;

    if (! focusGiven)
    {
        // The argument includes child components, so a click in the list or the path box before
        // this point keeps the focus there.
        if (! hasKeyboardFocus (true))
            nameBox.grabKeyboardFocus();

        focusGiven = true;
        return;
    }

    // The framework may see late that the window has the keys (the window
    // manager moves them between the program's windows as the chooser
    // opens) and then gives them to the window itself, away from the name:
    // they go back to it, as nothing here holds them.
    auto* focused = getCurrentlyFocusedComponent();

    // Only focus held by nobody or by the window itself is moved. The list, the path box and the
    // buttons keep theirs.
    if (focused == nullptr || focused == getTopLevelComponent())
        nameBox.grabKeyboardFocus();
}

//==============================================================================
void StoreChooser::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void StoreChooser::resized()
{
    // Strips are cut from the bottom up, then the top row, and the list gets what remains. At 600
    // by 500 the area is 580 by 480 and the strips and gaps take 114, which leaves 366 for the
    // list, or 16 full rows of 22.
    auto area = getLocalBounds().reduced (10);

    auto buttons = area.removeFromBottom (28);
    cancelButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (10);
    actionButton.setBounds (buttons.removeFromRight (90));

    area.removeFromBottom (8);
    auto nameRow = area.removeFromBottom (24);
    nameRow.removeFromLeft (50);    // the "file:" label
    nameBox.setBounds (nameRow);

    area.removeFromBottom (4);
    note.setBounds (area.removeFromBottom (20));

    auto top = area.removeFromTop (24);
    upButton->setBounds (top.removeFromRight (34));
    top.removeFromRight (6);
    pathBox.setBounds (top);

    area.removeFromTop (6);
    list.setBounds (area);
    list.setRowHeight (22);
}
