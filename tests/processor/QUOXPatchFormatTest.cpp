/*
 * Pins down the stored forms of a patch: numbers and samples as text, the XML that is accepted,
 * the version names, and the binary block handed to the host. The first tests call static
 * functions of QUOXPatchFormat on plain values and need no processor. The later ones deal with a
 * block made of an eight-byte header followed by XML text, built by hand or by a whole
 * QUOXAudioProcessor. A change that makes these tests fail also changes how saved sounds are
 * written or read.
 */
#include "processor/QUOXHostStateChunk.h"
#include "processor/QUOXPatchFormat.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST (QUOXPatchFormat, DoublesAsTheDefaultSixDigitText)
{
    // The six digits are significant digits, not decimals: -12.3456789 gives -12.3457 and
    // 123456789 moves to exponent form, while 20000 still fits and stays plain. Negative zero
    // loses its sign.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0" },          { -0.0, "0" },           { 1.0, "1" },         { 0.5, "0.5" },
        { -12.3456789, "-12.3457" }, { 123456789.0, "1.23457e+08" }, { 1.0e-7, "1e-07" }, { 20000.0, "20000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QUOXPatchFormat::formatDouble (c.first), c.second) << c.first;
}

TEST (QUOXPatchFormat, SampleWordsAreTheFloatBitsInHex)
{
    const float samples[] = { 0.0f, 1.0f, -1.0f, 1.0e-30f };
    const auto text = QUOXPatchFormat::encodeSampleWords (samples, 4);
    // A word is eight digits, so 24 characters cover the first three samples. The fourth is
    // checked through the total length and the way back.
    EXPECT_EQ (text.substring (0, 24), "000000003f800000bf800000");
    EXPECT_EQ (text.length(), 32);

    float back[4] {};
    QUOXPatchFormat::decodeSampleWords (text, back, 4);
    // Compares bits rather than values, so a lost sign of zero or a rounded last digit would count
    // as a difference.
    EXPECT_EQ (std::memcmp (samples, back, sizeof (samples)), 0);

    // Characters that are not hex digits are skipped within their group; missing groups give 0;
    // a word that spells infinity or not-a-number gives 0.
    float damaged[4] { 9.0f, 9.0f, 9.0f, 9.0f };
    // The first group, 3f8x0000, keeps seven digits, which read as 0x03f80000. The second spells
    // not-a-number, and groups three and four are missing. Filling the array with 9.0f beforehand
    // shows that the zeros are really written.
    QUOXPatchFormat::decodeSampleWords ("3f8x00007fc00000", damaged, 4);
    uint32_t bits = 0;
    std::memcpy (&bits, &damaged[0], 4);
    EXPECT_EQ (bits, 0x03f80000u);
    EXPECT_EQ (damaged[1], 0.0f);
    EXPECT_EQ (damaged[2], 0.0f);
    EXPECT_EQ (damaged[3], 0.0f);
}

TEST (QUOXPatchFormat, RefusesDocumentTypesAndDeepNesting)
{
    juce::String reason;
    EXPECT_NE (QUOXPatchFormat::parseDocument ("<a x=\"1\"><b/></a>", false, reason), nullptr);

    juce::String deep;
    for (int i = 0; i < 40; ++i)
        deep << "<n>";
    for (int i = 0; i < 40; ++i)
        deep << "</n>";
    EXPECT_EQ (QUOXPatchFormat::parseDocument (deep, false, reason), nullptr);
    juce::String veryDeep;
    for (int i = 0; i < 20000; ++i)
        veryDeep << "<n>";
    EXPECT_EQ (QUOXPatchFormat::parseDocument (veryDeep, false, reason), nullptr); // no stack overflow
    EXPECT_EQ (QUOXPatchFormat::parseDocument ("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", false, reason), nullptr);
    // A document type is refused even when it declares no entities.
    EXPECT_EQ (QUOXPatchFormat::parseDocument ("<!DOCTYPE a><a/>", true, reason), nullptr);
    EXPECT_EQ (QUOXPatchFormat::parseDocument ("", false, reason), nullptr);
}

TEST (QUOXPatchFormat, VersionsAcceptedIgnoringCase)
{
    EXPECT_TRUE (QUOXPatchFormat::isAcceptedVersion ("QUOXQuillmothParamsV2.20000"));
    EXPECT_TRUE (QUOXPatchFormat::isAcceptedVersion ("quoxquillmothparamsv2.00000"));
    EXPECT_TRUE (QUOXPatchFormat::isAcceptedVersion ("QUOXQuillmothParamsV2.10000"));
    EXPECT_FALSE (QUOXPatchFormat::isAcceptedVersion ("QUOXQuillmothParamsV2.30000"));
    EXPECT_FALSE (QUOXPatchFormat::isAcceptedVersion (""));
    EXPECT_TRUE (QUOXPatchFormat::isLegacyVersion ("QUOXQuillmothParamsV2.10000"));
    EXPECT_FALSE (QUOXPatchFormat::isLegacyVersion ("QUOXQuillmothParamsV2.20000"));
}

TEST (QUOXHostStateChunk, LayoutOfTheDefaultState)
{
    QUOXAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Header and closing zero alone take nine bytes. The reads below rely on there being more.
    ASSERT_GT (state.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (state.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length leaves out the eight header bytes and the closing zero: the text "abc" would make
    // a block of 12 bytes with length 3.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) state.getSize() - 9);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QUOXquillmoth2 "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
}

TEST (QUOXHostStateChunk, TextOfAnyBlock)
{
    // Builds a block by hand: tag, little-endian length, text. The byte count is separate from the
    // length so that the two can disagree, and so that the text can hold zero bytes or lack a
    // closing one.
    auto block = [] (juce::int32 length, const char* text, size_t textBytes) {
        juce::MemoryBlock b;
        b.append ("VC2!", 4);
        const auto le = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
        b.append (&le, 4);
        b.append (text, textBytes);
        return b;
    };
    struct Case
    {
        juce::MemoryBlock data;
        const char* expected;
    };
    const Case cases[] = {
        { block (3, "abc", 4), "abc" },
        { block (1000, "abc", 3), "abc" },       // the length reaches beyond the block
        { block (-1, "abc\0def", 8), "abc" },     // negative: up to the first zero byte
        { block (-1, "abc", 3), "abc" },          // negative without a zero byte: to the end
        { block (5, "\0bcde", 5), "" },           // starts with a zero byte
        { block (2, "abc", 3), "ab" },
        { block (3, "", 0), "" },                 // header only
    };
    for (const auto& c : cases)
        EXPECT_EQ (QUOXHostStateChunk::readText (c.data.getData(), (int) c.data.getSize()), c.expected);
    EXPECT_EQ (QUOXHostStateChunk::readText (nullptr, 100), "");
    // Shorter than the header, so there is no length to read.
    EXPECT_EQ (QUOXHostStateChunk::readText ("VC2!", 4), "");
}

TEST (QUOXHostStateChunk, UnknownVersionOrUnparseableStateChangesNothing)
{
    QUOXAudioProcessor a;
    a.parameterState.getParameter ("m_fMasterVolumedB")->setValueNotifyingHost (0.9f);
    auto xml = a.createPatchXML();
    // Only the version is made unacceptable, so b keeping its volume is due to the version check.
    // The refusal is silent: no error state, and the load sequence does not move.
    xml->setAttribute ("PatchVersion", "QUOXQuillmothParamsV9.00000");
    juce::MemoryBlock state;
    QUOXHostStateChunk::write (*xml, state);

    QUOXAudioProcessor b;
    const float before = b.parameterState.getParameter ("m_fMasterVolumedB")->getValue();
    b.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (b.parameterState.getParameter ("m_fMasterVolumedB")->getValue(), before);
    EXPECT_EQ (b.errorState.load(), 0);
    EXPECT_EQ (b.patchLoadCounter.load(), 0);

    // Half the block cuts the XML off while the header still gives the full length. Unlike an
    // unknown version, this is reported, as error state 6.
    b.setStateInformation (state.getData(), (int) state.getSize() / 2);
    EXPECT_EQ (b.parameterState.getParameter ("m_fMasterVolumedB")->getValue(), before);
    EXPECT_EQ (b.errorState.load(), 6);
}
