/*
 * Draws the signal routing of a 6420 as blocks on three rows (channel path, side chain, bypassed)
 * and lets the user drag them to change it. One row value per movable stage and the processing
 * order hold the routing; layoutBlocks turns them into positions and arrows. A timer keeps page
 * and unit in step: it reads the unit's reports into the model and then into the rows, or, once a
 * drop has changed something, writes the rows into the model and sends them. A drop never sends by
 * itself, it only marks the change as pending for the next tick.
 */
#include "editors/Order6420.h"

#include "editors/EditorFramework.h"
#include "resources/Pictures.h"
#include "units/C6420.h"
#include "units/PacketReader.h"
#include "widgets/NameDialog.h"

#include <algorithm>

namespace
{
    // One row of the table below: the caption of a block, the picture it loads, and whether the
    // user may drag it.
    struct BlockInfo
    {
        const char* name;
        const char* picture;
        bool draggable;
    };

    // Indexed by block id, as is the blocks array built from it, so a row put in the wrong place
    // would give a block another one's caption and drag rule.
    const BlockInfo blockTable[Order6420::numBlocks] =
    {
        { "IN",  "block_amp.png", false },
        { "LPF", "block_lpf.png", true },
        { "HPF", "block_hpf.png", true },
        { "EQ",  "block_eq.png",  true },
        { "DYN", "block_amp.png", true },
        { "INS", "block_ins.png", true },
        { "OUT", "block_amp.png", false },
        { "KEY", "block_amp.png", true },
        { "SC",  "block_sc.png",  false }
    };

    constexpr float blockTextHeight = 12.0f;
    constexpr int settleMs = 25;     // between the stop, the settings and the restart

    juce::Font regularFont (float height)
    {
        return juce::Font (height).withTypefaceStyle ("Regular");
    }
}

//==============================================================================
int Order6420::orderCodeOf (int blockId) noexcept
{
    // The order codes cover three stages only, and any id other than DYN or INS is sent as the
    // equaliser.
    switch (blockId)
    {
        case blockDyn: return C6420::orderDynamics;
        case blockIns: return C6420::orderInsert;
        default:       return C6420::orderEqualiser;
    }
}

int Order6420::blockOfOrderCode (int code) noexcept
{
    // A code that is neither dynamics nor insert becomes the EQ, so the codes of a report can name
    // the EQ twice. layoutBlocks copes with that by placing each block once.
    switch (code)
    {
        case C6420::orderDynamics: return blockDyn;
        case C6420::orderInsert:   return blockIns;
        default:                   return blockEq;
    }
}

Order6420::Metrics Order6420::metricsFor (bool isLarge) noexcept
{
    // Each large value is one and a half times the small one, as is the page itself: 834 by 400
    // becomes 1251 by 600.
    if (isLarge)
        return { 150, 300, 75, 225, 375, 195, 150, 75 };

    return { 100, 200, 50, 150, 250, 130, 100, 50 };
}

//==============================================================================
Order6420::Order6420 (EditorHost* ownerComponent)
    : owner (ownerComponent),
      metrics (metricsFor (false))
{
    // Blocks are added in id order, so blocks[id] is the block of that id everywhere else.
    for (int id = 0; id < numBlocks; ++id)
    {
        auto& entry = blockTable[id];
        auto* block = blocks.add (new VeskButtonWithImage2 (entry.name, vesk::pictures::get (entry.picture)));
        block->setButtonText (entry.name);
        block->fontHeight = blockTextHeight;
        block->setLookAndFeel (&blockLookAndFeel);
        // Keeps the block being dragged above the others it passes over.
        block->setBroughtToFrontOnMouseClick (true);
        // A provisional place: the block stays hidden until layoutBlocks gives it a slot.
        block->setBounds ((id + 1) * 100, 0, 50, 50);
        block->addListener (this);
        // Passes the mouse events of the block and its children to this page, whose mouseDown,
        // mouseDrag and mouseUp do the dragging.
        block->addMouseListener (this, true);
        addChildComponent (block);
    }

    // A fixed pool of lines. layoutBlocks hands them out from the first one on and hides the rest,
    // so none is created later.
    for (int i = 0; i < numConnectors; ++i)
    {
        auto* line = connectors.add (new VeskButtonWithImage2 (" ", {}));
        line->setButtonText (" ");
        line->lineMode = true;
        line->arrowHead = true;
        line->setLookAndFeel (&blockLookAndFeel);
        line->setBounds (100, 100, 300, 20);
        line->setInterceptsMouseClicks (false, false);    // a drop passes through the lines
        addChildComponent (line);
    }

    auto setUpLabel = [this] (juce::Label& label, const juce::String& text)
    {
        label.setName (text);
        label.setText (TRANS (text), juce::dontSendNotification);
        label.setFont (regularFont (15.0f));
        label.setJustificationType (juce::Justification::centred);
        label.setEditable (false, false, false);
        label.setColour (juce::Label::textColourId, juce::Colour (0xFF000000));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    };

    setUpLabel (channelPathLabel, "Channel Path");
    setUpLabel (sideChainLabel, "Side Chain");
    setUpLabel (bypassedLabel, "Bypassed");
    setUpLabel (hintLabel, "Drag blocks to re-order, switch path or bypass");

    closeButton.setButtonText ("CLOSE");
    closeButton.setLookAndFeel (&textButtonLookAndFeel);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    // The size is chosen once, from the host's width at opening. The metrics must be set before
    // the first sync, which may already place the blocks by them.
    if (EditorFramework::widthOf (owner) > windowsizes::smallWidth)
    {
        setSize (1251, 600);
        layoutOrderLarge();
    }
    else
    {
        setSize (834, 400);
        layoutOrderSmall();
    }

    syncWithUnit();
    startTimer (syncTimerId, syncIntervalMs);
}

Order6420::~Order6420()
{
    // Stopped first, so that no tick works on a page being torn down.
    stopTimer (syncTimerId);

    for (auto* b : blocks)
    {
        // The look-and-feel objects must not go while a component still points to them, so every
        // button lets go of its own here.
        b->removeMouseListener (this);
        b->setLookAndFeel (nullptr);
    }

    for (auto* c : connectors)
        c->setLookAndFeel (nullptr);

    closeButton.setLookAndFeel (nullptr);
}

//==============================================================================
void Order6420::layoutOrderSmall()  { layoutOrder (false); }
void Order6420::layoutOrderLarge()  { layoutOrder (true); }

// Sets the metrics and places the fixed controls only. Blocks and arrows take up the new metrics
// at the next layoutBlocks.
void Order6420::layoutOrder (bool isLarge)
{
    large = isLarge;
    metrics = metricsFor (isLarge);

    if (isLarge)
    {
        closeButton.setBounds (901, 510, 180, 36);
        channelPathLabel.setBounds (15, 90, 135, 60);
        sideChainLabel.setBounds (15, 240, 135, 60);
        bypassedLabel.setBounds (15, 390, 135, 60);
        hintLabel.setBounds (210, 510, 600, 30);
    }
    else
    {
        closeButton.setBounds (564, 340, 120, 24);
        channelPathLabel.setBounds (10, 60, 90, 40);
        sideChainLabel.setBounds (10, 160, 90, 40);
        bypassedLabel.setBounds (10, 260, 90, 40);
        hintLabel.setBounds (140, 340, 400, 20);
    }

    closeButton.fontHeight = isLarge ? 18.0f : 12.0f;

    for (auto* label : { &channelPathLabel, &sideChainLabel, &bypassedLabel })
        label->setFont (regularFont (isLarge ? 18.0f : 12.0f));

    hintLabel.setFont (regularFont (isLarge ? 24.0f : 16.0f));
}

// Nothing to do on a resize, as layoutOrder places the controls for one of two fixed sizes.
void Order6420::resized() {}

//==============================================================================
bool Order6420::isDraggable (int blockId) const noexcept
{
    // The range check also turns away the -1 that blockIdOf gives for anything that is not a
    // block.
    return juce::isPositiveAndBelow (blockId, (int) numBlocks) && blockTable[blockId].draggable;
}

int Order6420::blockIdOf (const juce::Component* c) const noexcept
{
    // A press may land on a child of a block, so the parents are checked too. The page itself and
    // the other controls give -1.
    for (int id = 0; id < blocks.size(); ++id)
        if (c != nullptr && (c == blocks[id] || blocks[id]->isParentOf (c)))
            return id;

    return -1;
}

void Order6420::mouseDown (const juce::MouseEvent& e)
{
    if (auto id = blockIdOf (e.eventComponent); id >= 0)
    {
        // The place before the drag, which mouseDrag needs because its offset counts from the
        // press and not from the last event.
        grabX = blocks[id]->getX();
        grabY = blocks[id]->getY();
    }
}

void Order6420::mouseDrag (const juce::MouseEvent& e)
{
    const auto id = blockIdOf (e.eventComponent);

    if (! isDraggable (id))
        return;

    const auto offset = e.getOffsetFromDragStart();
    // A block grabbed at 330, 50 and pulled by 40, 110 is shown at 370, 160. It moves freely here,
    // and only mouseUp puts it on a row.
    blocks[id]->setTopLeftPosition (grabX + offset.x, grabY + offset.y);
}

void Order6420::mouseUp (const juce::MouseEvent& e)
{
    const auto id = blockIdOf (e.eventComponent);

    // All that a drop can change, taken before and after so that the two can be compared.
    auto routing = [this] { return std::make_tuple (dynRow, eqRow, lpfRow, hpfRow, insRow, keyRow, procOrder); };
    const auto before = routing();

    if (isDraggable (id))
        dropBlock (id);

    // Runs for every release, so a block dropped between slots snaps into one and an undraggable
    // or unmoved one stays put.
    layoutBlocks();

    // Only a drop that changed something is sent: a click on the page or a
    // block put back where it was leaves the unit alone.
    if (routing() != before)
        changesPending = true;
}

bool Order6420::dropBlock (int blockId)
{
    auto* block = blocks[blockId];
    // The top edge alone picks the row, and a block exactly on a limit belongs to the row below
    // it.
    const int y = block->getY();
    int row = y < metrics.firstRowLimit ? rowChannel
                                        : (y < metrics.secondRowLimit ? rowSideChain : rowBypassed);

    switch (blockId)
    {
        case blockLpf:
            // The unit has one side chain switch for both filters, so they can't be on different
            // active rows. With HPF on the channel path, dropping LPF on the side chain takes HPF
            // along; a bypassed HPF stays bypassed.
            lpfRow = row;
            if (hpfRow != rowBypassed && row != rowBypassed)
                hpfRow = row;    // the filters move together unless one is bypassed
            break;

        case blockHpf:
            hpfRow = row;
            if (lpfRow != rowBypassed && row != rowBypassed)
                lpfRow = row;
            break;

        case blockEq:
            eqRow = row;
            // Only the channel row has an order to choose. On the side chain, layoutBlocks moves
            // the EQ to the front itself.
            if (row == rowChannel)
                reorder (blockId, block->getX());
            break;

        case blockDyn:
            // Dynamics has just an on/off switch and no side chain place, so a drop on that row
            // counts as bypass. INS below follows the same rule.
            if (row == rowSideChain)
                row = rowBypassed;
            dynRow = row;
            if (row == rowChannel)
                reorder (blockId, block->getX());
            break;

        case blockIns:
            if (row == rowSideChain)
                row = rowBypassed;
            insRow = row;
            if (row == rowChannel)
                reorder (blockId, block->getX());
            break;

        case blockKey:
            // The key input can only feed the side chain, so a drop on the channel row bypasses
            // it.
            keyRow = row == rowChannel ? rowBypassed : row;
            break;

        default:
            return false;
    }

    return true;
}

void Order6420::reorder (int droppedBlock, int dropX)
{
    // Sorts the three stages by their left edges, and the row of the dropped block must be set
    // before. With EQ at 300, DYN at 400 and INS dropped at 350, the order becomes EQ, INS, DYN.
    auto rowOf = [this] (int id) { return id == blockEq ? eqRow : (id == blockDyn ? dynRow : insRow); };
    auto keyOf = [&] (int id)
    {
        if (id == droppedBlock)
            return dropX;

        // Stages off the channel row get key 0 and so sort ahead of those on it.
        return rowOf (id) == rowChannel ? blocks[id]->getX() : 0;
    };

    // Equal keys: the dropped block first, then the others in this order.
    std::array<int, 3> tieOrder;

    switch (droppedBlock)
    {
        case blockEq:  tieOrder = { blockEq, blockIns, blockDyn }; break;
        case blockIns: tieOrder = { blockIns, blockEq, blockDyn }; break;
        default:
        {
            // EQ and INS tie when both are off the channel row, with key 0. DYN dropped at 350
            // then gives INS, EQ, DYN, and dropped at 0 it gives DYN, EQ, INS.
            const bool bothBelow = keyOf (blockEq) < dropX && keyOf (blockIns) < dropX;
            tieOrder = bothBelow ? std::array<int, 3> { blockDyn, blockIns, blockEq }
                                 : std::array<int, 3> { blockDyn, blockEq, blockIns };
            break;
        }
    }

    std::array<int, 3> sorted = tieOrder;
    // The sort has to be stable, or the tie order chosen above would be lost.
    std::stable_sort (sorted.begin(), sorted.end(),
                      [&] (int a, int b) { return keyOf (a) < keyOf (b); });
    procOrder = sorted;
}

//==============================================================================
void Order6420::layoutBlocks()
{
    // Rebuilds the whole page from the row values and procOrder, so it can be called after any
    // change to them. Blocks get slots from left to right, then the arrows are drawn from the
    // edges noted on the way.
    const auto& m = metrics;
    const juce::Colour channelFill (channelColour);
    // The side chain serves the dynamics only, so its blocks look inactive while DYN is bypassed.
    const juce::Colour sideFill (dynRow == rowChannel ? sideChainColour : inactiveColour);
    const juce::Colour bypassFill (inactiveColour);

    for (auto* c : connectors)
        c->setVisible (false);

    if (eqRow == rowSideChain)
    {
        auto eq = std::find (procOrder.begin(), procOrder.end(), (int) blockEq);

        // Moves the EQ to the front and keeps the order of the others: DYN, INS, EQ becomes EQ,
        // DYN, INS. It must come before DYN to get its side chain slot ahead of it. The changed
        // order is also what gets sent.
        if (eq != procOrder.end())
            std::rotate (procOrder.begin(), eq, eq + 1);
    }

    const auto dynPosition = (int) (std::find (procOrder.begin(), procOrder.end(), (int) blockDyn) - procOrder.begin());

    // Side chain blocks start to the right of the channel blocks that precede DYN. Slot 0 is kept
    // for KEY, then the filters and the stages ahead of DYN on the channel path are counted.
    int sideSlot = 1 + (hpfRow == rowChannel ? 1 : 0) + (lpfRow == rowChannel ? 1 : 0);

    for (int i = 0; i < dynPosition && i < 3; ++i)
        if ((procOrder[(size_t) i] == blockEq && eqRow == rowChannel)
             || (procOrder[(size_t) i] == blockIns && insRow == rowChannel))
            ++sideSlot;

    int channelSlot = 1, bypassSlot = 0;

    // right edges (or -1) of the blocks in the slots of the two active rows
    std::array<int, 16> channelRight, sideRight, channelLeft, sideLeft;
    // -1 marks an empty slot, which arrowsAlong skips.
    channelRight.fill (-1); sideRight.fill (-1); channelLeft.fill (-1); sideLeft.fill (-1);

    auto slotX = [&m] (int slot) { return m.slotX0 + slot * m.slotPitch; };

    // Places and shows one block. Edges are noted for the two active rows only, since bypassed
    // blocks get no arrows.
    auto put = [&] (int id, int row, int slot, juce::Colour fill, bool noHover)
    {
        auto* b = blocks[id];
        const int top = row == rowChannel ? m.channelTop : (row == rowSideChain ? m.sideChainTop : m.bypassedTop);
        b->setBounds (slotX (slot), top, m.blockSize, m.blockSize);
        b->fillColour = fill;
        b->fixedColour = noHover;
        b->setVisible (true);
        b->repaint();

        if (juce::isPositiveAndBelow (slot, (int) channelRight.size()))
        {
            if (row == rowChannel)     { channelLeft[(size_t) slot] = b->getX(); channelRight[(size_t) slot] = b->getRight(); }
            if (row == rowSideChain)   { sideLeft[(size_t) slot] = b->getX();    sideRight[(size_t) slot] = b->getRight(); }
        }
    };

    auto putInRow = [&] (int id, int row)
    {
        switch (row)
        {
            case rowChannel:    put (id, rowChannel, channelSlot++, channelFill, false); break;
            case rowSideChain:  put (id, rowSideChain, sideSlot++, sideFill, false); break;
            default:            put (id, rowBypassed, bypassSlot++, bypassFill, false); break;
        }
    };

    put (blockIn, rowChannel, 0, channelFill, true);

    if (keyRow == rowSideChain)
        put (blockKey, rowSideChain, 0, sideFill, false);
    else
        put (blockKey, rowBypassed, bypassSlot++, bypassFill, false);

    // HPF takes its slot before LPF on whatever row they share, wherever they were dropped.
    putInRow (blockHpf, hpfRow);
    putInRow (blockLpf, lpfRow);

    std::array<bool, numBlocks> placed {};

    for (auto id : procOrder)
    {
        // an order naming a block twice places it once
        if (placed[(size_t) id])
            continue;

        placed[(size_t) id] = true;

        if (id == blockEq)
        {
            putInRow (blockEq, eqRow);
        }
        else if (id == blockIns)
        {
            // INS has no side chain place, so any row but the channel counts as bypassed.
            putInRow (blockIns, insRow == rowChannel ? rowChannel : rowBypassed);
        }
        else if (dynRow == rowChannel)
        {
            // DYN and SC share the first slot free on both rows, so that SC sits right below DYN.
            // With both filters and INS on the channel path and EQ on the side chain, in the order
            // EQ, INS, DYN, the next free slots are 4 and 5, so both go to slot 5 and OUT to 6.
            const int k = juce::jmax (channelSlot, sideSlot);
            put (blockDyn, rowChannel, k, channelFill, false);
            put (blockSc, rowSideChain, k, sideFill, true);
            channelSlot = sideSlot = k + 1;
        }
        else
        {
            put (blockDyn, rowBypassed, bypassSlot++, bypassFill, false);
            // SC is the side chain end of DYN and has no meaning without it.
            blocks[blockSc]->setVisible (false);
        }
    }

    put (blockOut, rowChannel, channelSlot++, channelFill, true);

    int nextConnector = 0;

    auto connect = [&] (juce::Rectangle<int> area, bool vertical, bool arrow)
    {
        // When the pool is used up, further lines are left out.
        if (nextConnector >= connectors.size())
            return;

        auto* c = connectors[nextConnector++];
        c->verticalLine = vertical;
        c->arrowHead = arrow;
        c->setBounds (area);
        c->setVisible (true);
        c->toFront (false);
        c->repaint();
    };

    auto arrowsAlong = [&] (const std::array<int, 16>& left, const std::array<int, 16>& right, int top)
    {
        int from = -1;

        for (size_t slot = 0; slot < left.size(); ++slot)
        {
            if (left[slot] < 0)
                continue;

            // Each arrow spans the gap to the previous filled slot, empty slots included: from a
            // right edge at 480 to a left edge at 630 it is 150 wide.
            if (from >= 0)
                connect ({ right[(size_t) from], top, left[slot] - right[(size_t) from], m.blockSize }, false, true);

            from = (int) slot;
        }
    };

    arrowsAlong (channelLeft, channelRight, m.channelTop);

    if (dynRow == rowChannel)
    {
        arrowsAlong (sideLeft, sideRight, m.sideChainTop);

        if (keyRow != rowSideChain)
        {
            // the side chain is fed from the channel path
            auto first = std::find_if (sideLeft.begin(), sideLeft.end(), [] (int x) { return x >= 0; });

            if (first != sideLeft.end())
            {
                // The line drops from the middle of the channel row to the middle of the side
                // chain row, one block width left of the first side chain block. With that block
                // at 430 and a size of 50, the line's box is 380 to 430 and the arrow runs from
                // 405 to 430.
                const int x = *first - m.blockSize;
                connect ({ x, m.channelTop + m.blockSize / 2, m.blockSize, m.sideChainTop - m.channelTop }, true, false);
                connect ({ x + m.blockSize / 2, m.sideChainTop, m.blockSize / 2, m.blockSize }, false, true);
            }
        }

        // Joins the bottom of DYN to the top of SC, which are in the same slot.
        const auto* dyn = blocks[blockDyn];
        connect ({ dyn->getX(), m.channelTop + m.blockSize, m.blockSize, m.sideChainTop - m.channelTop - m.blockSize },
                 true, true);
    }
}

//==============================================================================
void Order6420::readRouting (const C6420& model)
{
    // A stage that is switched off is bypassed, whatever its side chain switch says.
    eqRow  = model.EQ_ON != 0 ? (model.EQ_To_SideChain_ON != 0 ? rowSideChain : rowChannel) : rowBypassed;
    hpfRow = model.HP_Filter_ON != 0 ? (model.FilterToSideChain_ON != 0 ? rowSideChain : rowChannel) : rowBypassed;
    lpfRow = model.LP_Filter_ON != 0 ? (model.FilterToSideChain_ON != 0 ? rowSideChain : rowChannel) : rowBypassed;
    dynRow = model.Dynamics_ON != 0 ? rowChannel : rowBypassed;
    insRow = model.Insert_ON != 0 ? rowChannel : rowBypassed;
    keyRow = model.Threshold_Key_ON != 0 ? rowSideChain : rowBypassed;

    procOrder = { blockOfOrderCode (model.Proc_Ord_1), blockOfOrderCode (model.Proc_Ord_2),
                  blockOfOrderCode (model.Proc_Ord_3) };
}

void Order6420::writeRouting (C6420& model) const
{
    // The reverse of readRouting. One filter on the side chain is enough to set the shared switch,
    // as dropBlock keeps two active filters on one row.
    auto flag = [] (bool b) { return (juce::uint8) (b ? 1 : 0); };

    model.EQ_To_SideChain_ON   = flag (eqRow == rowSideChain);
    model.FilterToSideChain_ON = flag (hpfRow == rowSideChain || lpfRow == rowSideChain);
    model.EQ_ON                = flag (eqRow != rowBypassed);
    model.HP_Filter_ON         = flag (hpfRow != rowBypassed);
    model.LP_Filter_ON         = flag (lpfRow != rowBypassed);
    model.Threshold_Key_ON     = flag (keyRow != rowBypassed);
    model.Insert_ON            = flag (insRow != rowBypassed);
    model.Dynamics_ON          = flag (dynRow != rowBypassed);
    model.Proc_Ord_1 = (juce::uint8) orderCodeOf (procOrder[0]);
    model.Proc_Ord_2 = (juce::uint8) orderCodeOf (procOrder[1]);
    model.Proc_Ord_3 = (juce::uint8) orderCodeOf (procOrder[2]);
}

Order6420::UnitState Order6420::unitStateOf (const C6420& model)
{
    // Holds each field that readRouting reads. One left out here could change in the unit without
    // the page being redrawn.
    return { model.Proc_Ord_1, model.Proc_Ord_2, model.Proc_Ord_3, model.EQ_ON, model.HP_Filter_ON,
             model.LP_Filter_ON, model.Insert_ON, model.Threshold_Key_ON, model.EQ_To_SideChain_ON,
             model.Dynamics_ON, model.FilterToSideChain_ON };
}

//==============================================================================
PacketReader* Order6420::connectedReader()
{
    auto* reader = EditorFramework::currentReaderOf (owner);

    // Callers may use liveModel() without a check once they get a reader from here, because both
    // are tested.
    if (reader == nullptr || liveModel() == nullptr)
    {
        reportMissingConnection();
        return nullptr;
    }

    return reader;
}

C6420* Order6420::liveModel() const
{
    // Null also when the selected unit is of another type.
    return dynamic_cast<C6420*> (EditorFramework::selectedUnitModelOf (owner));
}

void Order6420::reportMissingConnection()
{
    // The timer comes back here on each tick without a connection, so the flag limits the warning
    // to one.
    if (missingConnectionReported)
        return;

    missingConnectionReported = true;
    hintLabel.setText (TRANS ("No connection to the 6420: the routing can't be read or sent"), juce::dontSendNotification);

    EditorFramework::warn (owner, "No connection to the 6420: the Audio Router can't read or send its routing");
}

void Order6420::timerCallback (int timerId)
{
    if (timerId == syncTimerId)
        syncWithUnit();
}

void Order6420::syncWithUnit()
{
    // A pending change goes first, as a refresh could replace the dropped routing with the one
    // still in the unit.
    if (changesPending)
        sendRouting();
    else
        refreshFromUnit();
}

void Order6420::refreshFromUnit()
{
    auto* reader = connectedReader();

    if (reader == nullptr)
        return;

    auto& model = *liveModel();

    // Until this reader has a report the model keeps what discovery read.
    if (reader->getReplyCounter() > 0)
    {
        const auto reply = reader->getReplyData();
        model.decodeReply (reply.data());
    }

    const auto state = unitStateOf (model);

    // Without this, each tick would lay the page out again and pull a block back from under the
    // mouse in mid-drag.
    if (state == lastUnitState && ! forceRefresh)
        return;

    forceRefresh = false;
    readRouting (model);
    lastUnitState = state;
    layoutBlocks();
}

bool Order6420::confirmInputChange (const C6420& model)
{
    if (model.digitalInput == 0)
        return true;

    // No tick may run while the question is open: sendRouting has already cleared changesPending,
    // so it could read the unit's routing over the rows about to be sent.
    stopTimer (syncTimerId);
    const bool send = askOkCancel ("VeskRecall Info",
                                   "The unit is on its digital input, which the settings cannot carry: "
                                   "sending the routing selects the line input.",
                                   "Send anyway ?");
    startTimer (syncTimerId, syncIntervalMs);
    return send;
}

void Order6420::sendRouting()
{
    auto* reader = connectedReader();

    if (reader == nullptr)
        return;    // stays pending

    // The packet carries every switch of the unit, so it is built only on a
    // whole state report from this unit: never on the empty receive area.
    if (reader->getReplyCounter() == 0)
        return;

    auto& model = *liveModel();
    const auto reply = reader->getReplyData();    // a copy: never half of one report and half of the next
    // Takes over the unit's current switches first, so that writeRouting changes just the routing
    // and the packet repeats the rest as reported.
    model.decodeReply (reply.data());

    // Cleared before the question, so a refusal drops the change instead of asking again at the
    // next tick.
    changesPending = false;

    if (! confirmInputChange (model))
    {
        // The unit's state still equals lastUnitState after a refusal, so a plain refresh would
        // skip the redraw.
        forceRefresh = true;    // show the unit's routing again
        return;
    }

    writeRouting (model);
    lastUnitState = unitStateOf (model);

    // Streaming is stopped and the send queue emptied before the settings go out, and started
    // again after them. The two pauses hold up the message thread for 50 ms, besides the wait for
    // the queue.
    reader->queueCommand (UnitCommand::stopStreaming);
    EditorFramework::waitForSendQueue (reader);
    juce::Thread::sleep (settleMs);

    model.encodeSwitchPacket (reader->commandBuffer);
    reader->queuePacket (unitprotocol::settingsPacketLength, reader->commandBuffer);
    juce::Thread::sleep (settleMs);

    reader->queueCommand (UnitCommand::startStreaming);
}

//==============================================================================
void Order6420::buttonClicked (juce::Button* button)
{
    // The blocks report their clicks here as well, and these are ignored.
    if (button != &closeButton)
        return;

    if (changesPending
         && ! askOkCancel ("VeskRecall Info", "There are changes that have not been set, exit anyway ?", {}))
        return;

    closeDialog();
}

void Order6420::closeDialog()
{
    // Closing ends the sync, so a change still pending is not sent any more.
    stopTimer (syncTimerId);

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (1);
    else if (isCurrentlyModal())
        exitModalState (1);
}

void Order6420::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (EditorFramework::pageColour));

    // The bands lie behind the three rows of blocks, and the large ones are the small ones times
    // one and a half: top 130 becomes 195.
    const auto bands = large ? std::array<juce::Rectangle<int>, 3> { { { 150, 45, 1065, 135 }, { 150, 195, 1065, 135 }, { 150, 345, 1065, 135 } } }
                             : std::array<juce::Rectangle<int>, 3> { { { 100, 30, 710, 90 }, { 100, 130, 710, 90 }, { 100, 230, 710, 90 } } };

    for (auto& band : bands)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (band);
        g.setColour (juce::Colour (0xFF525252));
        g.drawRect (band, 1);
    }
}
