/*
 * Checks that a sound saved by one processor comes back in another, through a patch file and
 * through the host state, and that older, altered or incomplete patches fall back in a defined
 * way. Many tests take the XML from createPatchXML, change a detail and give it to a second
 * processor. loadText follows the patch route, which runs on a loader thread and has to be waited
 * for; setStateInformation follows the host route and is checked as soon as it returns. Numbers
 * are stored with six significant digits, so some checks compare text or allow a small tolerance.
 */
#include "QUOXPatchTestSupport.h"
#include "QUOXTestFolder.h"

#include "processor/QUOXHostStateChunk.h"

using namespace QUOXPatchTestSupport;

namespace
{
// Loads patch text into a processor as the preset browser does and waits for the loader thread.
void loadText (QUOXAudioProcessor& processor, const juce::String& text)
{
    // Taken before the load starts, so that waitForLoad can tell the new load from earlier ones.
    const int before = completedLoads (processor);
    QUOXPresetElement element, out;
    {
        // Copied under the lock, so that the load is given a local element and not the shared
        // currentPreset that it will replace.
        const juce::ScopedLock lock (processor.presetLock);
        element = processor.presetData.currentPreset;
    }
    // A failing ASSERT_TRUE leaves only this helper; the calling test goes on with its own checks.
    ASSERT_TRUE (processor.loadPatchFile (text, false, element, 0, &out));
    // Waits for a completed load, so the helper suits only patches that are expected to apply. The
    // test with a foreign root type calls loadPatchFile itself for that reason.
    ASSERT_TRUE (waitForLoad (processor, before));
    waitForLoaders (processor);
}
} // namespace

TEST (QUOXPatchRoundTrip, EveryParameterAndChildTreeThroughAPatchFile)
{
    QUOXTestFolder folder;
    QUOXAudioProcessor a;
    changeEverything (a, 11);
    const auto file = folder.child ("roundtrip.qmp");
    ASSERT_TRUE (a.savePatchXMLFile (file));

    QUOXAudioProcessor b;
    loadText (b, file.loadFileAsString());
    EXPECT_EQ (b.errorState.load(), 0);
    expectSameParameters (a, b);
    expectSameChildTrees (a, b);

    const auto& preset = b.presetData.currentPreset;
    EXPECT_EQ (preset.name, "Round Trip");
    EXPECT_EQ (preset.category, "LD");
    EXPECT_EQ (preset.tags, "bright;wide");
    EXPECT_EQ (preset.author, "Tester");
    // Quotes, ampersand and angle brackets must be escaped in the XML attribute and come back
    // unchanged.
    EXPECT_EQ (preset.comments, "with \"quotes\" & <signs>");
    EXPECT_TRUE (preset.mpePreset);
    EXPECT_EQ (preset.mpeBendRange, 48);
    // The array counts from 0 and the attributes from 1, so index 3 belongs to
    // CustomModulator4Text.
    EXPECT_EQ (preset.customModulatorText[3], "Four");
    // After a load there is nothing to undo, so undo cannot bring back parts of the sound that was
    // replaced.
    EXPECT_FALSE (b.undoManager.canUndo());
    // No audio block runs in this test, so the fade-in counter still holds its full starting
    // length.
    EXPECT_EQ (b.engineSuspend.fadeInSamplesLeft.load(), 2000);
    EXPECT_TRUE (b.presetChanged.load());
    EXPECT_FALSE (b.loadPresetFailed.load());
}

TEST (QUOXPatchRoundTrip, EveryParameterAndChildTreeThroughTheHostState)
{
    QUOXAudioProcessor a;
    changeEverything (a, 23);
    juce::MemoryBlock state;
    a.getStateInformation (state);

    QUOXAudioProcessor b;
    b.setStateInformation (state.getData(), (int) state.getSize());
    expectSameParameters (a, b);
    expectSameChildTrees (a, b);
    EXPECT_EQ (b.presetData.currentPreset.name, "Round Trip");
    EXPECT_EQ (b.getCurrentProgram(), 0);
    EXPECT_EQ (b.getProgramName (QUOXAudioProcessor::kLoadedPresetProgram), "Round Trip");

    // And the restored sound saves a state that restores it once more.
    juce::MemoryBlock again;
    // The second state is compared with a again, two generations on, so a loss that only appears
    // when a restored sound is saved shows up as well.
    b.getStateInformation (again);
    QUOXAudioProcessor c;
    c.setStateInformation (again.getData(), (int) again.getSize());
    expectSameParameters (a, c);
    expectSameChildTrees (a, c);
}

TEST (QUOXPatchRoundTrip, DocumentLayoutAsStored)
{
    QUOXAudioProcessor processor;
    const auto xml = processor.createPatchXML();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QUOXquillmoth2");

    // A state that never received a patch writes the header in its fixed order.
    const juce::StringArray order { "PatchVersion", "PatchName", "PatchCategory", "PatchTag", "PatchMPEPreset",
                                    "PatchMPEBendRange", "PatchAuthor", "PatchComments", "CustomModulator1Text",
                                    "CustomModulator2Text", "CustomModulator3Text", "CustomModulator4Text" };
    // Checked with ASSERT before the loop, so that the loop reads only attributes that exist and
    // an extra one cannot go unnoticed.
    ASSERT_EQ (xml->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), order[i]);
    EXPECT_EQ (xml->getStringAttribute ("PatchVersion"), "QUOXQuillmothParamsV2.20000");

    // The parameters take indices 0 to 754 and chunkData follows at 755. Adding a parameter
    // changes these numbers and the loop bound.
    ASSERT_EQ (xml->getNumChildElements(), 756);
    for (int i = 0; i < 755; ++i)
    {
        const auto* param = xml->getChildElement (i);
        ASSERT_TRUE (param->hasTagName ("PARAM"));
        EXPECT_EQ (param->getStringAttribute ("id"), processor.parameterState.getParameter (param->getStringAttribute ("id"))->paramID);
        EXPECT_TRUE (param->hasAttribute ("text"));
    }
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "m_fMasterVolumedB");
    const auto* chunk = xml->getChildElement (755);
    ASSERT_TRUE (chunk->hasTagName ("chunkData"));
    // The order is part of the check. Note that fxBusData counts from 1, while the other groups
    // count from 0.
    const juce::StringArray children { "oscBank0", "oscBank1", "oscBank2", "oscBank3", "msegData0", "msegData1",
                                       "msegData2", "msegData3", "msegData4", "stepSeqData0", "stepSeqData1",
                                       "stepSeqData2", "arpData0", "fxBusData1", "fxBusData2", "fxBusData3" };
    ASSERT_EQ (chunk->getNumChildElements(), children.size()); // no sample in the init patch
    for (int i = 0; i < children.size(); ++i)
        EXPECT_EQ (chunk->getChildElement (i)->getTagName(), children[i]);

    // The file form: UTF-8 declaration, "\n" line ends only.
    const auto text = QUOXPatchFormat::documentText (*xml);
    // A line break follows the declaration here, whereas the host state has a space in that place.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_FALSE (text.containsChar ('\r'));
}

TEST (QUOXPatchRoundTrip, UnknownRootAttributesSurviveTheNextSave)
{
    QUOXAudioProcessor a;
    auto xml = a.createPatchXML();
    // Stands for an attribute that this version does not know. It has to travel from the loaded
    // header into the next save without pushing PatchVersion out of first place.
    xml->setAttribute ("FutureAttribute", "kept");
    QUOXAudioProcessor b;
    loadText (b, xml->toString());
    const auto saved = b.createPatchXML();
    EXPECT_EQ (saved->getStringAttribute ("FutureAttribute"), "kept");
    EXPECT_EQ (saved->getAttributeName (0), "PatchVersion");
}

TEST (QUOXPatchRoundTrip, ContinuousValuesAreStoredWithSixSignificantDigits)
{
    QUOXAudioProcessor a;
    auto* volume = a.parameterState.getParameter ("m_fMasterVolumedB");
    const auto& range = volume->getNormalisableRange();
    // setValueNotifyingHost takes a value from 0 to 1, so the real value goes through the
    // parameter's range first.
    volume->setValueNotifyingHost (range.convertTo0to1 (-12.3456789f));
    const auto xml = a.createPatchXML();
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("text"), "-12.3457");

    QUOXAudioProcessor b;
    loadText (b, xml->toString());
    // The tolerance is tight enough to tell the stored -12.3457 from the original -12.3456789, as
    // the two are about 0.00002 apart.
    EXPECT_NEAR (b.parameterState.getRawParameterValue ("m_fMasterVolumedB")->load(), -12.3457f, 1.0e-5f); // float of the stored text
}

TEST (QUOXPatchRoundTrip, TextConversionDropsUnknownIdsAndClampsUnknownChoices)
{
    QUOXAudioProcessor a;
    auto xml = a.createPatchXML();
    // An unknown id directly before a known one: the known one is still converted.
    auto* unknown = new juce::XmlElement ("PARAM");
    unknown->setAttribute ("id", "m_fNoSuchParameter");
    unknown->setAttribute ("text", "1");
    // From here on xml owns the element and deletes it, so there is no delete in this test.
    xml->insertChildElement (unknown, 0);
    // The insertion has moved the master volume from index 0 to index 1.
    xml->getChildElement (1)->setAttribute ("text", "-6");
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (param->getStringAttribute ("id") == "m_uFilterType_Filter1")
            param->setAttribute ("text", "No Such Filter");
        if (param->getStringAttribute ("id") == "m_fOscGain_OscA")
            param->setAttribute ("text", "nan");
    }
    QUOXAudioProcessor b;
    // Moves the choice away from its first entry, so that the 0 expected below has to come from
    // the load.
    b.parameterState.getParameter ("m_uFilterType_Filter1")->setValueNotifyingHost (0.5f);
    loadText (b, xml->toString());
    EXPECT_FLOAT_EQ (b.parameterState.getRawParameterValue ("m_fMasterVolumedB")->load(), -6.0f);
    EXPECT_EQ (b.parameterState.getRawParameterValue ("m_uFilterType_Filter1")->load(), 0.0f);
    auto* gain = b.parameterState.getParameter ("m_fOscGain_OscA");
    EXPECT_FLOAT_EQ (gain->getValue(), gain->getDefaultValue()); // a value that is no number gives the default
}

TEST (QUOXPatchRoundTrip, OlderVersionsLoadAndSetTheLegacySkew)
{
    struct Case
    {
        const char* version;
        bool legacy;
    };
    const Case cases[] = { { "QUOXQuillmothParamsV2.00000", true },
                           { "quoxquillmothparamsv2.10000", true },
                           { "QUOXQuillmothParamsV2.20000", false } };
    QUOXAudioProcessor a;
    a.parameterState.getParameter ("m_fMasterVolumedB")->setValueNotifyingHost (0.25f);
    // Kept as text because the loaded float may differ slightly after rounding to six digits,
    // while its text stays the same.
    const auto expected = QUOXPatchFormat::parameterText (*a.parameterState.getParameter ("m_fMasterVolumedB"));
    auto xml = a.createPatchXML();
    // One processor takes all three versions in turn, so the last case also shows that a current
    // patch clears the flag which the two older ones had set.
    QUOXAudioProcessor b;
    for (const auto& c : cases)
    {
        xml->setAttribute ("PatchVersion", c.version);
        loadText (b, xml->toString());
        EXPECT_EQ (b.engine.m_settingsObject.m_bLegacyModMatrixSkew.load(), c.legacy) << c.version;
        EXPECT_EQ (QUOXPatchFormat::parameterText (*b.parameterState.getParameter ("m_fMasterVolumedB")), expected) << c.version;
    }
}

TEST (QUOXPatchRoundTrip, HostStateOfTheOldestVersionIsReadInValueForm)
{
    QUOXAudioProcessor a;
    auto xml = a.createPatchXML();
    xml->setAttribute ("PatchVersion", "QUOXQuillmothParamsV2.00000");
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        // With the text gone, only the value attribute is left to read. It holds the real value
        // and not the 0 to 1 form: "-3.5" has to arrive as -3.5.
        param->removeAttribute ("text");
        if (param->getStringAttribute ("id") == "m_fMasterVolumedB")
            param->setAttribute ("value", "-3.5");
        if (param->getStringAttribute ("id") == "m_uPolyMode")
            param->setAttribute ("value", "1");
    }
    juce::MemoryBlock state;
    QUOXHostStateChunk::write (*xml, state);
    QUOXAudioProcessor b;
    b.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (b.parameterState.getRawParameterValue ("m_fMasterVolumedB")->load(), -3.5f);
    EXPECT_EQ (b.parameterState.getRawParameterValue ("m_uPolyMode")->load(), 1.0f);
    EXPECT_TRUE (b.engine.m_settingsObject.m_bLegacyModMatrixSkew.load());
}

TEST (QUOXPatchRoundTrip, AnotherRootTypeLoadsNothingAndReportsNothing)
{
    QUOXAudioProcessor a;
    a.parameterState.getParameter ("m_fMasterVolumedB")->setValueNotifyingHost (0.1f);
    auto xml = a.createPatchXML();
    xml->setTagName ("SomethingElse");
    QUOXAudioProcessor b;
    const float before = b.parameterState.getParameter ("m_fMasterVolumedB")->getValue();
    QUOXPresetElement out;
    // True says only that the text could be parsed. The foreign root is found out afterwards and
    // marks the load as failed, with no error state and no rise in completed loads.
    EXPECT_TRUE (b.loadPatchFile (xml->toString(), false, b.presetData.currentPreset, 0, &out));
    waitForLoaders (b);
    EXPECT_EQ (b.parameterState.getParameter ("m_fMasterVolumedB")->getValue(), before);
    EXPECT_EQ (b.errorState.load(), 0);
    EXPECT_TRUE (b.loadPresetFailed.load());
    EXPECT_EQ (completedLoads (b), 0);
}

TEST (QUOXPatchRoundTrip, SampleLoopEdgeCases)
{
    struct Case
    {
        const char* hasLoop;
        int start, end;
        bool playedLoop, editedLoop;
        int playedStart, playedEnd;
    };
    const int length = 200;
    // The loop flags follow hasLoop even where the points are refused, and refused points become 0
    // and 0. With 200 samples the last index is 199, so an end of 200 is already outside.
    const Case cases[] = {
        { "1", 10, 150, true, true, 10, 150 },
        { "1", 100, 50, true, true, 0, 0 },     // points out of order
        { "1", 0, length, true, true, 0, 0 },   // end at the length
        { "0", 10, 150, false, false, 0, 0 },
    };
    QUOXAudioProcessor a;
    a.setSamplerSound (makeSample (1, length));
    auto xml = a.createPatchXML();
    QUOXAudioProcessor b;
    for (const auto& c : cases)
    {
        auto* sample = xml->getChildByName ("chunkData")->getChildByName ("sampleData");
        ASSERT_NE (sample, nullptr);
        // The XML is changed in place and b is reused, so each load also has to replace the sample
        // and loop of the round before.
        sample->setAttribute ("hasLoop", c.hasLoop);
        sample->setAttribute ("loopStart", c.start);
        sample->setAttribute ("loopEnd", c.end);
        loadText (b, xml->toString());
        const auto loaded = b.getSamplerSound();
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (loaded->hasLoop, c.playedLoop);
        EXPECT_EQ (loaded->editedHasLoop, c.editedLoop);
        EXPECT_EQ (loaded->loopStart, c.playedStart);
        EXPECT_EQ (loaded->loopEnd, c.playedEnd);
        EXPECT_EQ (loaded->data.getNumSamples(), length);
        // Such a small value comes back exactly because the sample words hold the bits of the
        // float.
        EXPECT_EQ (loaded->data.getSample (0, 1), 1.0e-30f);
        // The product is 4.8, so cutting off the fraction instead of rounding would give 4.
        EXPECT_EQ (loaded->attackSamples, 5);   // round (48000 x 0.0001)
        EXPECT_EQ (loaded->releaseSamples, 240);  // round (48000 x 0.005)
    }

    // "isInitial" true, or no sample element: the sampler stays empty.
    xml->getChildByName ("chunkData")->getChildByName ("sampleData")->setAttribute ("isInitial", "1");
    // b still holds the sample of the last case, so an empty sampler shows that the load removed
    // it.
    loadText (b, xml->toString());
    EXPECT_EQ (b.getSamplerSound(), nullptr);
}

TEST (QUOXPatchRoundTrip, MissingModulationChildrenKeepTheInitShapes)
{
    QUOXAudioProcessor a;
    // Gives a its own shapes, with a different argument for each index, so that they can be told
    // from the init shapes and from each other.
    for (int i = 0; i < 5; ++i)
        a.engine.m_settingsObject.m_MSEGData[i].initToRamp (i);
    auto xml = a.createPatchXML();
    auto* chunk = xml->getChildByName ("chunkData");
    // Passing true deletes the child as well as taking it out of its parent.
    chunk->removeChildElement (chunk->getChildByName ("msegData2"), true);
    chunk->removeChildElement (chunk->getChildByName ("arpData0"), true);

    QUOXAudioProcessor b;
    // b starts with another pattern. If it matches the init pattern afterwards, the missing
    // arpData0 has reset it and not just left the old one in place.
    b.engine.m_settingsObject.m_ARPData.loadPattern (3);
    loadText (b, xml->toString());
    QUOXAudioProcessor init;
    // Turns a shape into a tree so that isEquivalentTo can compare its properties and children.
    // That call compares the type name too, so both sides use the same one.
    auto tree = [] (const CQUOXMSEGData& m) {
        juce::ValueTree t ("m");
        m.writeToValueTree (t, true);
        return t;
    };
    auto& settings = b.engine.m_settingsObject;
    EXPECT_TRUE (tree (settings.m_MSEGData[2]).isEquivalentTo (tree (init.engine.m_settingsObject.m_MSEGData[2])));
    // The counterpart to the line above: msegData1 was still in the patch, so this shape has to
    // come from a.
    EXPECT_TRUE (tree (settings.m_MSEGData[1]).isEquivalentTo (tree (a.engine.m_settingsObject.m_MSEGData[1])));
    juce::ValueTree arp ("a"), initArp ("a");
    settings.m_ARPData.writeToValueTree (arp);
    init.engine.m_settingsObject.m_ARPData.writeToValueTree (initArp);
    EXPECT_TRUE (arp.isEquivalentTo (initArp));
}
