/*
 * Keeps a 6440's direct-output routing as two flag arrays, post-fader and post-cut, and shows them
 * on a button grid. The load timer fills the arrays from the live model, clicks change them
 * through edited(), and refreshChannelButtons() derives the grid's look from them. SET encodes the
 * arrays into the role reader's buffer, keeps a copy of what went out, and starts a second timer
 * that compares the unit's later reports with that copy. An edit in the meantime cancels that
 * wait, so the status line speaks only for the routing on screen. The unsentChanges flag decides
 * whether CLOSE asks first.
 */
#include "editors/PrePost6440.h"

#include "editors/EditorFramework.h"
#include "units/C6440.h"
#include "units/PacketReader.h"
#include "widgets/NameDialog.h"

//==============================================================================
namespace directoutgrid
{
    namespace
    {
        // The gap after each channel's column: the unit groups its channels in fours.
        constexpr int gapsSmall[numChannels] = { 49, 49, 48, 57, 48, 49, 49, 57, 48, 49, 49, 57, 48, 49, 49, 57 };
        // The wider fourth gap sets the groups apart. In the small layout each group of four adds
        // 203 pixels, here between 302 and 306.
        constexpr int gapsLarge[numChannels] = { 73, 73, 75, 84, 74, 73, 73, 85, 73, 74, 74, 85, 73, 73, 73, 83 };
    }

    const char* rowName (int row) noexcept
    {
        switch (row)
        {
            case preRow:   return "PRE";
            case postRow:  return "POST";
            default:       return "CUT";
        }
    }

    juce::String channelLabelText (int channel)
    {
        const auto number = channel + 1;
        return number < 10 ? juce::String (number) + " " : juce::String (number);
    }

    // Sums the gaps of the channels to the left, since uneven spacing rules out a multiplication.
    // Small layout, channel 4, firstColumn 88: 88 + 49 + 49 + 48 + 57 = 291. The clamp keeps the
    // table index within 0 to 15: a negative channel gives firstColumn, one above 16 the x after
    // the last gap.
    int columnOrigin (int channel, bool large, int firstColumn) noexcept
    {
        auto x = firstColumn;

        for (int c = 0; c < juce::jlimit (0, numChannels, channel); ++c)
            x += large ? gapsLarge[c] : gapsSmall[c];

        return x;
    }

    Look lookFor (bool postFader, bool postCut) noexcept
    {
        // Before the fader the cut flag has no visible effect, but it is not cleared: switching
        // the channel back to post-fader shows its earlier CUT state again.
        if (! postFader)
            return { litRed, unlit, unlit, false };

        return { unlit, litGreen, postCut ? litRed : unlit, true };
    }
}

//==============================================================================
namespace
{
    using namespace directoutgrid;

    juce::Font labelFont (float height)
    {
        return juce::Font (height).withTypefaceStyle ("Regular");
    }

    void setUpLabel (juce::Label& label, const juce::String& text)
    {
        label.setName (text);
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colour (0xFF000000));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        label.setFont (labelFont (15.0f));
    }
}

//==============================================================================
PrePost6440::PrePost6440 (EditorHost* mainComponent)
    : owner (mainComponent)
{
    // The two widths lie on either side of the 1400 that paint() tests, so the size chosen here
    // also selects the layout.
    if (EditorFramework::widthOf (owner) > windowsizes::smallWidth)
        setSize (1551, 372);
    else
        setSize (1034, 248);

    unsentChanges = false;

    // Clear and set refer to the postCut flags: "All Pre Cut" makes them false, "All Post Cut"
    // true.
    clearAllButton.setButtonText ("All Pre Cut  ");
    setAllButton.setButtonText ("All Post Cut");
    setAllPostButton.setButtonText ("All Post Fader");
    setAllPreButton.setButtonText ("All Pre Fader");
    setButton.setButtonText ("SET");
    closeButton.setButtonText ("CLOSE");

    for (auto* button : { &setButton, &closeButton, &clearAllButton, &setAllButton, &setAllPostButton, &setAllPreButton })
    {
        button->setLookAndFeel (&textButtonLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // The order of adding is relied on by layout(): indexes 0 to 15 are the channel numbers, 16 to
    // 18 the row captions.
    for (int c = 0; c < numChannels; ++c)
        setUpLabel (*gridLabels.add (new juce::Label()), channelLabelText (c));

    for (auto* text : { "Pre Fader", "Post Fader", "Post Cut" })
        setUpLabel (*gridLabels.add (new juce::Label()), text);

    for (auto* label : gridLabels)
        addAndMakeVisible (label);

    // Filled row by row so that an index splits back into row and channel: 35 / 16 = 2 is the CUT
    // row and 35 % 16 = 3 the fourth channel. buttonIndex() and buttonClicked() depend on this
    // order.
    for (int i = 0; i < numButtons; ++i)
    {
        auto* button = directOutButtons.add (new VeskButton (rowName (i / numChannels), 10));
        button->stateIndex = unlit;
        button->setLookAndFeel (&gridLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    sendStatus.setName ("sendStatus");
    sendStatus.setJustificationType (juce::Justification::centredLeft);
    sendStatus.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (sendStatus);

    startTimer (loadTimerId, loadDelayMs);
}

PrePost6440::~PrePost6440()
{
    stopTimer (loadTimerId);
    stopTimer (confirmTimerId);

    // buttons go before the look-and-feels they use
    for (auto* button : directOutButtons)
        button->setLookAndFeel (nullptr);

    for (auto* button : { &setButton, &closeButton, &clearAllButton, &setAllButton, &setAllPostButton, &setAllPreButton })
        button->setLookAndFeel (nullptr);

    directOutButtons.clear();
    gridLabels.clear();
}

//==============================================================================
void PrePost6440::timerCallback (int timerId)
{
    if (timerId == loadTimerId)
    {
        // JUCE timers repeat until stopped. Without this the model would be loaded again every 200
        // ms and overwrite the user's edits.
        stopTimer (loadTimerId);
        loadDirectOutputs();
        refreshChannelButtons();
    }
    else if (timerId == confirmTimerId)
    {
        checkConfirmation();
    }
}

void PrePost6440::loadDirectOutputs()
{
    liveUnit = nullptr;

    // The cast yields null when the selected model is not a C6440. The flags then keep their
    // values, which at the first load are all false, so the grid shows every channel as pre-fader.
    liveUnit = dynamic_cast<C6440*> (EditorFramework::selectedUnitModelOf (owner));

    if (liveUnit == nullptr)
        return;

    for (int c = 0; c < numChannels; ++c)
    {
        postFader[(size_t) c] = liveUnit->channels[(size_t) c].Pfl != 0;
        postCut[(size_t) c] = liveUnit->channels[(size_t) c].DO != 0;
    }
}

void PrePost6440::refreshChannelButtons()
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto look = lookFor (postFader[(size_t) c], postCut[(size_t) c]);
        auto* pre = directOutButtons[buttonIndex (preRow, c)];
        auto* post = directOutButtons[buttonIndex (postRow, c)];
        auto* cut = directOutButtons[buttonIndex (cutRow, c)];

        pre->stateIndex = look.pre;
        post->stateIndex = look.post;
        cut->stateIndex = look.cut;
        cut->setVisible (look.cutShown);

        pre->repaint();
        post->repaint();
        cut->repaint();
    }
}

//==============================================================================
PacketReader* PrePost6440::roleReader() const noexcept
{
    // Looked up afresh for each send and each confirmation check instead of being stored, so a
    // reader that has gone away shows up as null.
    return EditorFramework::selectedRoleReaderOf (owner, unitprotocol::type6440);
}

void PrePost6440::encodeRouting (const std::array<bool, 16>& fader, const std::array<bool, 16>& cut,
                                 juce::uint8* packet) noexcept
{
    // the model's own encoder keeps the bit layout in one place
    C6440 routing;

    // A temporary model carries only the flags to the encoder; the live model is not touched, so
    // the dialog's edits do not show in it.
    for (int c = 0; c < numChannels; ++c)
    {
        routing.channels[(size_t) c].Pfl = fader[(size_t) c] ? 1 : 0;
        routing.channels[(size_t) c].DO = cut[(size_t) c] ? 1 : 0;
    }

    routing.encodeDirectOutPacket (packet);
}

PrePost6440::SendResult PrePost6440::sendDirectOutputs()
{
    auto* reader = roleReader();

    if (reader == nullptr)
        return SendResult::noReader;

    encodeRouting (postFader, postCut, reader->commandBuffer);
    // Taken before the packet is queued, so that a report arriving during the wait below already
    // counts as new.
    replyCounterAtSend = reader->getReplyCounter();
    reader->queuePacket (unitprotocol::settingsPacketLength, reader->commandBuffer);

    EditorFramework::waitForSendQueue (reader);

    // Any packet left in the queue counts as a failure, not just this one. The sent copies then
    // stay as they were, and the caller starts no confirmation.
    if (reader->getQueuedPacketCount() > 0)
        return SendResult::notTaken;

    // The copy is what the unit's reports are measured against.
    sentPostFader = postFader;
    sentPostCut = postCut;
    return SendResult::sent;
}

bool PrePost6440::unitReportsSentRouting (const PacketReader& reader) const
{
    // a report that left the unit before the packet arrived still shows the old routing
    if (reader.getReplyCounter() == replyCounterAtSend)
        return false;

    C6440 reported;
    reported.decodeReply (reader.getReplyData().data());

    // Every channel must match in both flags. One difference gives false, which is not final:
    // checkConfirmation() asks again at the next tick until the deadline. The flags are compared
    // as zero or non-zero, as in loadDirectOutputs().
    for (int c = 0; c < numChannels; ++c)
    {
        const auto& channel = reported.channels[(size_t) c];

        if ((channel.Pfl != 0) != sentPostFader[(size_t) c] || (channel.DO != 0) != sentPostCut[(size_t) c])
            return false;
    }

    return true;
}

// Runs every 100 ms after a successful SET and ends in one of two ways: a matching report, or a
// lost reader or passed deadline. Otherwise it leaves the timer running. The match is tested
// first, so a report seen on the last tick still counts.
void PrePost6440::checkConfirmation()
{
    auto* reader = roleReader();

    if (reader != nullptr && unitReportsSentRouting (*reader))
    {
        stopTimer (confirmTimerId);
        confirmed = true;
        showStatus (TRANS ("The unit reports the new settings"), true);
        return;
    }

    // The signed difference stays right when the 32-bit millisecond counter wraps. With a deadline
    // of 5 and a counter of 0xFFFFFFF0 it is -21, not yet due, where a plain comparison would
    // report a timeout at once.
    if (reader == nullptr || (int) (juce::Time::getMillisecondCounter() - confirmDeadline) >= 0)
    {
        stopTimer (confirmTimerId);

        // nothing shows that the settings arrived: leaving should still ask
        unsentChanges = true;
        showStatus (TRANS ("The unit has not reported the new settings"), false);
    }
}

void PrePost6440::showStatus (const juce::String& text, bool good)
{
    sendStatus.setColour (juce::Label::textColourId, good ? juce::Colour (0xFF000000) : juce::Colour (0xFFC4141A));
    sendStatus.setText (text, juce::dontSendNotification);
}

void PrePost6440::closeDialog()
{
    // Outside a DialogWindow no parent is found and the call does nothing.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (1);
}

//==============================================================================
void PrePost6440::edited()
{
    unsentChanges = true;
    refreshChannelButtons();

    // what the status line says of the last send no longer holds for the
    // routing shown, and a confirmation still awaited would claim it did
    stopTimer (confirmTimerId);
    confirmed = false;
    showStatus ({}, true);
}

void PrePost6440::buttonClicked (juce::Button* button)
{
    if (button == &setButton)
    {
        // A wait left over from an earlier SET must end first, or its tick could judge the new
        // send by the old deadline.
        stopTimer (confirmTimerId);
        confirmed = false;
        lastSend = sendDirectOutputs();

        switch (lastSend)
        {
            case SendResult::noReader:
                showStatus (TRANS ("Not sent: the unit is not connected"), false);
                break;

            case SendResult::notTaken:
                showStatus (TRANS ("Not sent: the unit does not take the settings"), false);
                break;

            case SendResult::sent:
                // Cleared already on sending, so CLOSE does not ask during the wait;
                // checkConfirmation() sets it again if no matching report comes in time.
                unsentChanges = false;
                showStatus (TRANS ("Sent, waiting for the unit to report them"), true);
                confirmDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) confirmTimeoutMs;
                startTimer (confirmTimerId, confirmIntervalMs);
                break;
        }

        return;
    }

    if (button == &closeButton)
    {
        if (! unsentChanges)
        {
            closeDialog();
            return;
        }

        if (askOkCancel ("VeskRecall Info", "There are changes that have not been set, exit anyway ?", {}))
            closeDialog();

        return;
    }

    const auto setAll = [this] (std::array<bool, 16>& flags, bool value)
    {
        flags.fill (value);
        edited();
    };

    if (button == &clearAllButton)      { setAll (postCut, false); return; }
    if (button == &setAllButton)        { setAll (postCut, true); return; }
    if (button == &setAllPostButton)    { setAll (postFader, true); return; }
    if (button == &setAllPreButton)     { setAll (postFader, false); return; }

    // A button outside the grid gives index -1 and is ignored. Index 37 is channel index 5 in row
    // 2, so it toggles the cut flag of channel 6.
    const auto index = directOutButtons.indexOf (dynamic_cast<VeskButton*> (button));

    if (index < 0)
        return;

    const auto channel = (size_t) (index % numChannels);

    // PRE and POST set a fixed value and act as a pair, while CUT toggles. The fader cases leave
    // postCut alone.
    switch (index / numChannels)
    {
        case preRow:   postFader[channel] = false; break;
        case postRow:  postFader[channel] = true; break;
        default:       postCut[channel] = ! postCut[channel]; break;
    }

    edited();
}

//==============================================================================
void PrePost6440::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFFF3F3F3));

    // the layout follows the dialog's own size at every paint
    if (getWidth() > 1400)
        layoutDirectOutputsLarge();
    else
        layoutDirectOutputsSmall();
}

// Empty because paint() places the children; they have no bounds before the first paint.
void PrePost6440::resized() {}

void PrePost6440::layoutDirectOutputsSmall()    { layout (false); }
void PrePost6440::layoutDirectOutputsLarge()    { layout (true); }

// Places every child with fixed coordinates for one of the two dialog sizes. The last column ends
// at x 883 in the small layout and 1278 in the large one, just left of the set-all buttons at 902
// and 1306, so wider gaps or buttons need those moved too.
void PrePost6440::layout (bool large)
{
    if (large)
    {
        setAllPreButton.setBounds (1306, 60, 180, 36);
        setAllPostButton.setBounds (1306, 130, 180, 36);
        clearAllButton.setBounds (1306, 200, 180, 36);
        setAllButton.setBounds (1306, 242, 180, 36);
        setButton.setBounds (601, 312, 180, 36);
        closeButton.setBounds (901, 312, 180, 36);
        sendStatus.setBounds (1100, 312, 440, 36);
    }
    else
    {
        setAllPreButton.setBounds (902, 48, 120, 24);
        setAllPostButton.setBounds (902, 96, 120, 24);
        clearAllButton.setBounds (902, 144, 120, 24);
        setAllButton.setBounds (902, 170, 120, 24);
        setButton.setBounds (364, 208, 120, 24);
        closeButton.setBounds (564, 208, 120, 24);
        sendStatus.setBounds (700, 208, 330, 24);
    }

    for (auto* button : { &setButton, &closeButton, &clearAllButton, &setAllButton, &setAllPostButton, &setAllPreButton })
        button->fontHeight = large ? 18.0f : 12.0f;

    sendStatus.setFont (labelFont (large ? 18.0f : 13.0f));

    const int rowY[3] = { large ? 50 : 40, large ? 120 : 90, large ? 190 : 140 };
    const auto side = large ? 55 : 40;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto b = columnOrigin (c, large, 88);

        for (int row = 0; row < 3; ++row)
            directOutButtons[buttonIndex (row, c)]->setBounds (b, rowY[row], side, side);

        // The offsets centre the number over its button: (40 - 24) / 2 = 8 in the small layout,
        // and (55 - 30) / 2 rounded down to 12 in the large one.
        if (large)
            gridLabels[c]->setBounds (b + 12, 15, 30, 30);
        else
            gridLabels[c]->setBounds (b + 8, 15, 24, 24);

        gridLabels[c]->setFont (labelFont (15.0f));
    }

    // The row captions follow the channel numbers in gridLabels, in the order the constructor
    // added them.
    auto& preLabel = *gridLabels[numChannels];
    auto& postLabel = *gridLabels[numChannels + 1];
    auto& cutLabel = *gridLabels[numChannels + 2];

    if (large)
    {
        preLabel.setBounds (14, 58, 80, 30);
        postLabel.setBounds (12, 128, 80, 30);
        cutLabel.setBounds (12, 198, 80, 30);
    }
    else
    {
        preLabel.setBounds (27, 44, 60, 24);
        postLabel.setBounds (25, 94, 60, 24);
        cutLabel.setBounds (25, 144, 60, 24);
    }

    for (auto* label : { &preLabel, &postLabel, &cutLabel })
        label->setFont (labelFont (large ? 18.0f : 15.0f));
}
