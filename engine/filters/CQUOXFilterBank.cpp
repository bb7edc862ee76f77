#include "engine/filters/CQUOXFilterBank.h"

#include "engine/filters/CQUOXVcf.h"
#include "engine/filters/FilterGlobalTables.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The slot's parameters as read once per call, and the slot-wide values of the current sub-block.
struct CQUOXFilterBank::SlotValues
{
    std::atomic<float>* envAmount = nullptr;
    std::atomic<float>* cutoff = nullptr;
    std::atomic<float>* resonance = nullptr;
    std::atomic<float>* scale = nullptr;
    std::atomic<float>* gain = nullptr;
    std::atomic<float>* drive = nullptr;
    int envelope = 0;
    int destEnvAmount = 0, destCutoff = 0, destResonance = 0, destScale = 0, destGain = 0, destDrive = 0;

    float slotScale = 100.0f, slotGain = 100.0f, slotDrive = 0.0f;
    float laneGain = 1.0f, linearDrive = 1.0f, feedback = 0.0f;
};

// One voice rendered in the current sub-block. Every field is set where an entry is taken, so the
// call's table of sixteen is not cleared first.
struct CQUOXFilterBank::VoiceRender
{
    int voiceIndex; // -1: the display filter
    CQUOXVcf* vcf;
    float* buffer[2];
    bool* bufferIsClear; // may be null
};

namespace
{
// A voice that still rings takes part whatever its MSEGs do: their rows are read for a silent one only.
bool voiceTakesPart (const FilterBankVoice& v, int first, int last) noexcept
{
    if (! v.silent)
        return true;
    for (const uint8_t* flags : v.activity)
        if (flags != nullptr && (flags[first] != 0 || flags[last] != 0))
            return true;
    return false;
}

uint32_t bitsOf (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// A target the ramps stand on once loaded: finite (t - t is 0) and not -0 (-0 + 0 is +0, so a
// glide that adds the zero delta would move it).
bool standsOnceLoaded (float target) noexcept
{
    return std::isfinite (target) && bitsOf (target) != 0x80000000u;
}
} // namespace

CQUOXFilterBank::CQUOXFilterBank() = default;
CQUOXFilterBank::~CQUOXFilterBank()
{
    for (int slot = 0; slot < kNumSlots; ++slot)
        takeBackKeptFilters (slot);
}

void CQUOXFilterBank::takeBackKeptFilters (int slot) noexcept
{
    for (auto& group : keptFilters[slot])
        for (CQUOXVcf* vcf : group)
            if (vcf != nullptr)
                vcf->takeBackKeptState(); // clears the entry
    keptGroups[slot] = 0;
}

void CQUOXFilterBank::init()
{
    // The groups are cleared below: what they keep goes back to its filters first.
    for (int slot = 0; slot < kNumSlots; ++slot)
        takeBackKeptFilters (slot);
    for (auto& groups : groupBuffer)
    {
        if (groups == nullptr)
            groups = std::make_unique<FilterVoiceGroup[]> (kGroupsPerSlot);
        for (int g = 0; g < kGroupsPerSlot; ++g)
            groups[(size_t) g] = FilterVoiceGroup {};
    }
    // Built on the first init only; later inits (the display's, before every response) find them done.
    (void) filterGlobalTables();
    for (auto& t : lastFilterType)
        t = -1;
    for (auto& d : sumDecimator)
        d.resetHalfBand();
    for (auto& slotDecimators : voiceDecimator)
        for (auto& d : slotDecimators)
            d = FilterLaneDecimator::VoiceState {};
    // The kept chains are dropped, not written back: the records were just cleared.
    for (auto& kept : laneDecimator)
        kept.numGroups = 0;
    forgetHeldQuadPasses();
    for (auto& known : glidingVoices)
        known.valid = false;
    initialised = true;
}

void CQUOXFilterBank::forgetHeldQuadPasses() noexcept
{
    for (auto& slotPasses : heldQuadPass)
        for (auto& held : slotPasses)
            held.vcf = nullptr;
}

void CQUOXFilterBank::forgetKeptState() noexcept
{
    for (auto& kept : laneDecimator)
        FilterLaneDecimator::flush (kept);
    for (int slot = 0; slot < kNumSlots; ++slot)
        takeBackKeptFilters (slot);
    for (auto& known : voicesKnownSilent)
        known = false;
    forgetHeldQuadPasses();
    for (auto& known : glidingVoices)
        known.valid = false;
    // Nothing of an engine entry may live on into the next call: start it from nothing.
    for (auto& entry : engineVoices)
        entry = FilterBankVoice {};
    ++engineEntriesCleared;
    engineEntriesNamedFor = -1;
}

void CQUOXFilterBank::nameEngineEntries (int slot, CQUOXVcf* const* vcfs, int count) noexcept
{
    for (int i = 0; i < std::clamp (count, 0, kNumVoices); ++i)
    {
        engineVoices[i].vcf = vcfs[i];
        engineVoices[i].buffer[0] = engineVoices[i].buffer[1] = nullptr;
    }
    engineEntriesNamedFor = slot;
    for (auto& known : glidingVoices)
        if (known.ofEngineEntries)
            known.valid = false;
}

void CQUOXFilterBank::resetSlotForType (const FilterBankVoice* voices, int numVoices, CQUOXVcf* displayFilter, int slot,
                                        const FilterTypeSetup& setup) noexcept
{
    auto resetVcf = [&setup] (CQUOXVcf& vcf) {
        vcf.resetUnitForType (0, setup.unit1Type, setup.unit1Subtype, setup.oversamplingFactor);
        if (setup.hasUnit2())
            vcf.resetUnitForType (1, setup.unit2Type, setup.unit2Subtype, setup.oversamplingFactor);
        if (setup.hasUnit3())
            vcf.resetUnitForType (2, setup.unit2Type, setup.unit2Subtype, setup.oversamplingFactor);
        // A comb line keeps no echo of what it held under another type.
        if (setup.unit1Type == FilterUnit::comb)
            std::memset (vcf.combLine[0], 0, sizeof (vcf.combLine[0]) * 2);
        if (setup.unit1Type == FilterUnit::screamCore && vcf.ladder.getMode() != QUOXLadderFilter::Mode::LPF12)
            vcf.ladder.setMode (QUOXLadderFilter::Mode::LPF12);
    };
    if (displayFilter != nullptr)
        resetVcf (*displayFilter);
    else
        for (int v = 0; v < numVoices; ++v)
            if (voices[v].vcf != nullptr)
                resetVcf (*voices[v].vcf);
    (void) slot;
}

void CQUOXFilterBank::processBlock (const FilterBankVoice* voices, int numVoices, ModMatrixPosition* modulationContext,
                                    CQUOXSettings* settings, int slot, const BlockView& output, int startSample,
                                    int numSamples, bool displayMode, CQUOXVcf* const* displayFilters, bool warmUp,
                                    uint32_t entriesWithBuffers)
{
    if (! initialised || settings == nullptr || settings->m_paramState == nullptr || slot < 0 || slot >= kNumSlots)
        return;
    const CQUOXParamState& ps = *settings->m_paramState;

    std::atomic<float>* const typeParams[] = { ps.m_uFilterType_Filter1, ps.m_uFilterType_Filter2, ps.m_uFilterType_Filter3 };
    std::atomic<float>* const envParams[] = { ps.m_uVCFEnv_Filter1, ps.m_uVCFEnv_Filter2, ps.m_uVCFEnv_Filter3 };
    SlotValues values;
    const std::atomic<float>* typeParam = typeParams[slot];
    if (slot == 0)
    {
        values.envAmount = ps.m_fVCFEnvMod_Filter1; values.cutoff = ps.m_fFilterCutoff_Filter1;
        values.resonance = ps.m_fFilterReso_Filter1; values.scale = ps.m_fFilterScale_Filter1;
        values.gain = ps.m_fFilterGain_Filter1; values.drive = ps.m_fFilterDrive_Filter1;
    }
    else if (slot == 1)
    {
        values.envAmount = ps.m_fVCFEnvMod_Filter2; values.cutoff = ps.m_fFilterCutoff_Filter2;
        values.resonance = ps.m_fFilterReso_Filter2; values.scale = ps.m_fFilterScale_Filter2;
        values.gain = ps.m_fFilterGain_Filter2; values.drive = ps.m_fFilterDrive_Filter2;
    }
    else
    {
        values.envAmount = ps.m_fVCFEnvMod_Filter3; values.cutoff = ps.m_fFilterCutoff_Filter3;
        values.resonance = ps.m_fFilterReso_Filter3; values.scale = ps.m_fFilterScale_Filter3;
        values.gain = ps.m_fFilterGain_Filter3; values.drive = ps.m_fFilterDrive_Filter3;
    }
    if (typeParam == nullptr || envParams[slot] == nullptr || values.envAmount == nullptr || values.cutoff == nullptr
        || values.resonance == nullptr || values.scale == nullptr || values.gain == nullptr || values.drive == nullptr)
        return;
    const int destinationBase = 84 + 7 * slot; // dry/wet, then drive, cutoff, resonance, envelope, scale, gain
    values.destDrive = destinationBase + 1;
    values.destCutoff = destinationBase + 2;
    values.destResonance = destinationBase + 3;
    values.destEnvAmount = destinationBase + 4;
    values.destScale = destinationBase + 5;
    values.destGain = destinationBase + 6;
    values.envelope = std::clamp ((int) envParams[slot]->load (std::memory_order_relaxed), 0, 4);

    const float typeValue = typeParam->load (std::memory_order_relaxed);
    const int type = (typeValue >= 0.0f && typeValue < (float) kNumFilterTypes) ? (int) typeValue : 0;
    const FilterTypeSetup& setup = decodeFilterType (type);
    const int factor = setup.oversamplingFactor;

    CQUOXVcf* displayFilter = nullptr;
    if (displayMode)
    {
        displayFilter = displayFilters != nullptr ? displayFilters[slot] : nullptr;
        if (displayFilter == nullptr || output.numChannels < 1)
            return;
        numVoices = 0;
    }
    numVoices = voices != nullptr ? std::clamp (numVoices, 0, kNumVoices) : 0;

    if (type != lastFilterType[slot] || warmUp)
    {
        lastFilterType[slot] = type;
        resetSlotForType (voices, numVoices, displayFilter, slot, setup);
    }
    if (numSamples <= 0)
        return;
    numSamples = std::min (numSamples, output.numSamples);

    ModMatrixPosition localContext;
    ModMatrixPosition* context = modulationContext != nullptr ? modulationContext : &localContext;
    auto modulated = [&] (std::atomic<float>* raw, int destination) {
        if (displayMode)
            return raw->load (std::memory_order_relaxed);
        return settings->getParameterValueWithMatrixModulation (raw, destination, context, nullptr);
    };

    const int callLast = startSample + numSamples - 1;
    const double baseRate = settings->m_iSampleRate > 0 ? (double) settings->m_iSampleRate : 44100.0;
    const float reference = settings->m_fReferenceFrequency > 0.0f ? settings->m_fReferenceFrequency : 440.0f;

    VoiceRender render[kNumVoices];
    callStart = startSample;
    // The slot's held passes were made under one type and reference: under others, none holds.
    if (setup.isQuadType() && ! displayMode)
    {
        HeldQuadSlot& under = heldQuadSlot[slot];
        if (under.type != (uint32_t) type || under.reference != bitsOf (reference))
        {
            for (auto& held : heldQuadPass[slot])
                held.vcf = nullptr;
            under.type = (uint32_t) type;
            under.reference = bitsOf (reference);
        }
    }

    for (int offset = 0; offset < numSamples; offset += kSubBlockLength)
    {
        const int length = std::min (kSubBlockLength, numSamples - offset);
        const int first = startSample + offset;
        const int last = first + length - 1;

        // Every voice that sounds in this call or this sub-block, and whether it sounds in this one.
        int numTaking = 0;
        int taking[kNumVoices];
        bool takesSubBlock[kNumVoices];
        // In entry order; an entry without buffers is passed below, so those named to hold none
        // are not looked at.
        const uint32_t entriesOfList = numVoices >= 32 ? ~0u : (1u << numVoices) - 1u;
        for (uint32_t pending = displayMode ? 1u : entriesWithBuffers & entriesOfList; pending != 0; pending &= pending - 1)
        {
            const int entry = __builtin_ctz (pending);
            CQUOXVcf* vcf = displayMode ? displayFilter : voices[entry].vcf;
            if (vcf == nullptr)
                continue;
            bool inSubBlock = true;
            if (! displayMode)
            {
                const FilterBankVoice& v = voices[entry];
                if (v.buffer[0] == nullptr || v.buffer[1] == nullptr)
                    continue;
                inSubBlock = voiceTakesPart (v, first, last);
                if (! inSubBlock && ! voiceTakesPart (v, startSample, callLast))
                    continue;
            }
            taking[numTaking] = entry;
            takesSubBlock[numTaking++] = inSubBlock;
        }

        // The per-voice parameters of all those voices side by side where the matrix can give
        // them so; the others are evaluated voice by voice below.
        enum { envAmountValue, cutoffValue, resonanceValue, scaleValue, kVoiceValues };
        std::atomic<float>* const voiceParams[kVoiceValues] = { values.envAmount, values.cutoff, values.resonance, values.scale };
        const int voiceDestinations[kVoiceValues] = { values.destEnvAmount, values.destCutoff, values.destResonance, values.destScale };
        float voiceValues[kVoiceValues][kNumVoices];
        bool sideBySide[kVoiceValues] {};
        if (! displayMode)
            for (int k = 0; k < kVoiceValues; ++k)
                sideBySide[k] = settings->evaluateVoices (voiceParams[k], voiceDestinations[k], first, taking, numTaking,
                                                          voiceValues[k], nullptr);

        // Parameter pass.
        int numRendered = 0;
        for (int n = 0; n < numTaking; ++n)
        {
            const int entry = taking[n];
            const bool inSubBlock = takesSubBlock[n];
            CQUOXVcf* vcf = displayMode ? displayFilter : voices[entry].vcf;
            context->voiceNo = entry;
            context->sampleNo = first;
            auto voiceValue = [&] (int k) {
                return sideBySide[k] ? voiceValues[k][n] : modulated (voiceParams[k], voiceDestinations[k]);
            };

            float envelopeAmount = 0.0f, envelopeValue = 0.0f;
            if (! displayMode)
            {
                const float a = voiceValue (envAmountValue);
                envelopeAmount = a;
                if (a != 0.0f)
                {
                    float e = 0.0f;
                    const auto& env = settings->m_routingBuffers.perVoiceMSEGBuffers[(size_t) values.envelope][(size_t) entry];
                    if (env.getNumChannels() > 0 && first < env.getNumSamples())
                        e = env.getReadPointer (0)[first];
                    envelopeValue = e;
                }
            }
            float cutoff = voiceValue (cutoffValue);
            float resonance = voiceValue (resonanceValue);
            float scale = voiceValue (scaleValue);
            if (! setup.isQuadType() && ! displayMode)
            {
                float* targets[3] = { &cutoff, &resonance, &scale };
                for (int k = 0; k < 3; ++k)
                {
                    auto& s = vcf->valueSmoother[k];
                    if (vcf->jumpsRamps())
                        s.setCurrentAndTargetValue (*targets[k]);
                    else
                        s.setTargetValue (*targets[k]);
                    *targets[k] = s.getNextValue();
                    s.skip (31);
                }
            }
            // A quad type's pass is a function of these inputs alone (no value smoother runs for
            // it): found again, with the maker still settled on the settings this pass gave it
            // (nothing replaced or cleared them since), the maker would only find them held once
            // more, and the pass is left out.
            HeldQuadPass* held = nullptr;
            bool passHeld = false;
            const uint32_t inputs[5] = { bitsOf (envelopeAmount), bitsOf (envelopeValue), bitsOf (cutoff), bitsOf (resonance),
                                         bitsOf (scale) };
            if (setup.isQuadType() && ! displayMode)
            {
                held = &heldQuadPass[slot][entry];
                const FilterCoefficientMaker& maker = vcf->coefficientMaker[0];
                passHeld = held->vcf == vcf && held->revision == maker.settingsRevision() && maker.leftSmoothingOut()
                           && std::memcmp (held->inputs, inputs, sizeof inputs) == 0;
            }
            if (! passHeld)
            {
                // The envelope's factor only for a pass that runs: a held one made its cutoff already.
                double envelopeFactor = 1.0;
                if (const float a = envelopeAmount, e = envelopeValue; a != 0.0f)
                    envelopeFactor = a > 0.0f ? (double) (1.0f - 0.01f * a + 0.01f * a * e) : 1.0 + 0.01 * (double) a * (double) e;
                const float c = (float) ((double) cutoff * envelopeFactor);
                const float r = resonance, s = scale;
                switch (setup.unit1Type)
                {
                    case FilterUnit::biquad:
                    {
                        float f = factor == 4 ? c * 0.5f : c;
                        f = std::clamp (f, 200.0f, 22000.0f);
                        const float third = (s + 1.0f) * 2.0f / 101.0f;
                        if (setup.hasUnit3())
                        {
                            vcf->coefficientMaker[0].makeCoefficients (1, setup.unit1Subtype, f, 0.517638087272644f, third);
                            vcf->coefficientMaker[1].makeCoefficients (1, setup.unit2Subtype, f, 0.7071067811865476f, third);
                            vcf->coefficientMaker[2].makeCoefficients (1, setup.unit2Subtype, f, 0.01f * r + 1.9318517446517944f, third);
                        }
                        else if (setup.hasUnit2())
                        {
                            vcf->coefficientMaker[0].makeCoefficients (1, setup.unit1Subtype, f, 0.5411961078643799f, third);
                            vcf->coefficientMaker[1].makeCoefficients (1, setup.unit2Subtype, f, 0.1f * r + 1.3065630197525024f, third);
                        }
                        else
                            vcf->coefficientMaker[0].makeCoefficients (1, setup.unit1Subtype, f, (float) (0.1 * (double) r + 0.7071067811865476), third);
                        break;
                    }
                    case FilterUnit::stateVariable:
                    {
                        float f = std::min (c + 1.0f, 20000.0f);
                        if (setup.unit1Subtype != 1)
                            f = std::min (f, 10000.0f);
                        f = std::min (f, (float) (baseRate * 0.5));
                        const float q = (float) ((double) r / 11.0 + 0.7071067811865476);
                        const int stages = setup.hasUnit3() ? 3 : (setup.hasUnit2() ? 2 : 1);
                        for (int k = 0; k < stages; ++k)
                            vcf->coefficientMaker[k].makeCoefficients (2, setup.unit1Subtype, f, k == stages - 1 ? q : 0.3f, s);
                        break;
                    }
                    case FilterUnit::ladder:
                    {
                        const float f = (c + 1.0f) / (float) factor;
                        if (setup.hasUnit2())
                        {
                            vcf->coefficientMaker[0].makeCoefficients (3, setup.unit1Subtype, f, 0.0f, s);
                            vcf->coefficientMaker[1].makeCoefficients (3, setup.unit2Subtype, f, 0.0099f * r, s);
                        }
                        else
                            vcf->coefficientMaker[0].makeCoefficients (3, setup.unit1Subtype, f, 0.0099f * r, s);
                        break;
                    }
                    case FilterUnit::twoPole:
                        vcf->twoPoleCutoff = (double) std::min (std::max (c, 50.0f), 22000.0f);
                        vcf->twoPoleResonance = (double) r * 0.0196078431372549 + (double) 0.02f;
                        vcf->twoPoleDrive = (double) (0.004f * s + 0.6f);
                        break;
                    case FilterUnit::combCore:
                    case FilterUnit::screamCore:
                        vcf->setCombParameter ("m_fCombFrequOffset", vcf->jumpsRamps(), 128 * factor - 1, c);
                        vcf->setCombParameter ("m_fCombLevel", vcf->jumpsRamps(), 128 * factor - 1, 0.125f * s + 75.0f);
                        if (setup.unit1Type == FilterUnit::screamCore)
                        {
                            vcf->ladder.setCutoffFrequencyHz (c + 1.0f);
                            vcf->ladder.setResonance (0.0099f * r);
                        }
                        break;
                    default:
                    {
                        float f;
                        switch (setup.unit1Type)
                        {
                            case FilterUnit::quadHighPass12: case FilterUnit::quadBandReject: f = std::max (c, 50.0f); break;
                            case FilterUnit::quadBandPass12: f = std::max (2.0f * c, 50.0f); break;
                            default: f = std::max (c, 20.0f); break;
                        }
                        if (setup.unit1Type == FilterUnit::quadBandReject)
                            f = std::min (f, 21000.0f);
                        // The logarithm only when the voice's cutoff moved: it mostly stands still.
                        const float ratio = f / reference;
                        const int cacheIndex = displayMode ? kNumVoices : entry;
                        if (ratio != pitchRatio[slot][cacheIndex])
                        {
                            pitchRatio[slot][cacheIndex] = ratio;
                            pitchOfRatio[slot][cacheIndex] = std::log (ratio) * 17.31234f;
                        }
                        const float pitch = pitchOfRatio[slot][cacheIndex];
                        vcf->coefficientMaker[0].makeCoefficients (setup.unit1Type, setup.unit1Subtype, pitch, 0.01f * r, s);
                        break;
                    }
                }
            }
            if (held != nullptr && ! passHeld)
            {
                held->vcf = vcf;
                held->revision = vcf->coefficientMaker[0].settingsRevision();
                std::copy (std::begin (inputs), std::end (inputs), held->inputs);
            }

            if (inSubBlock)
            {
                VoiceRender& vr = render[numRendered++];
                vr.voiceIndex = displayMode ? -1 : entry;
                vr.vcf = vcf;
                if (displayMode)
                {
                    vr.buffer[0] = output.channels[0] + output.startSample - startSample;
                    vr.buffer[1] = output.channels[output.numChannels > 1 ? 1 : 0] + output.startSample - startSample;
                    vr.bufferIsClear = nullptr;
                }
                else
                {
                    vr.buffer[0] = voices[entry].buffer[0];
                    vr.buffer[1] = voices[entry].buffer[1];
                    vr.bufferIsClear = voices[entry].bufferIsClear;
                }
            }
        }

        // Slot-wide values, with the modulation context the parameter pass left.
        values.slotScale = modulated (values.scale, values.destScale);
        values.slotGain = modulated (values.gain, values.destGain);
        values.slotDrive = modulated (values.drive, values.destDrive);
        values.laneGain = (float) ((double) (values.slotGain * (setup.isQuadType() ? 0.02f : 0.01f)) * setup.gainCompensation);
        if (values.slotDrive != lastSlotDrive[slot])
        {
            lastSlotDrive[slot] = values.slotDrive;
            linearDriveOfSlot[slot] = (float) std::pow (10.0, 0.06 * (double) values.slotDrive);
        }
        values.linearDrive = linearDriveOfSlot[slot];
        values.feedback = 0.0025f * values.slotScale - 0.25f;

        if (setup.runsInLanes())
            renderLanes (setup, values, render, numRendered, slot, output, offset, length, displayMode, warmUp);
        else
            renderPerVoice (setup, values, render, numRendered, output, offset, length, displayMode, warmUp);

        if (! displayMode)
            letVoicesGlide (voices, numVoices, slot);
    }
}

void CQUOXFilterBank::letVoicesGlide (const FilterBankVoice* voices, int numVoices, int slot) noexcept
{
    // The same filters in the same entries as at the last pass, and no filter's flag raised since:
    // every flag is still clear, and the pass would only read each filter's cache line again.
    GlidingVoices& known = glidingVoices[slot];
    const uint64_t raises = CQUOXVcf::jumpRaises();
    bool same = known.valid && raises == known.raises && numVoices <= known.count;
    // The engine's entries, with no filter named in them since the pass read them: the same
    // filters, and they are not read again.
    const bool ofEngineEntries = voices == engineVoices;
    if (same && ofEngineEntries && known.ofEngineEntries)
        return;
    for (int v = 0; v < numVoices && same; ++v)
        same = voices[v].vcf == known.vcfs[v];
    if (same)
        return;
    // The first sub-block after a prepare or reset jumped the smoothers; from now on they glide.
    // Only a set flag is written: a store to every voice's filter at every call, most of them
    // idle, dirtied their cache lines for nothing.
    for (int v = 0; v < numVoices; ++v)
    {
        CQUOXVcf* vcf = voices[v].vcf;
        if (vcf != nullptr && vcf->jumpsRamps())
            vcf->glideRamps();
        known.vcfs[v] = vcf;
    }
    known.raises = raises;
    known.count = numVoices;
    known.valid = true;
    known.ofEngineEntries = ofEngineEntries;
}

void CQUOXFilterBank::renderLanes (const FilterTypeSetup& setup, const SlotValues& values, VoiceRender* render,
                                   int numRendered, int slot, const BlockView& output, int blockOffset, int length,
                                   bool displayMode, bool warmUp) noexcept
{
    const int factor = setup.oversamplingFactor;
    const int osLength = length * factor;
    const bool withShaper = values.linearDrive != 1.0f || setup.waveshaper == FilterWaveshaper::sineFold;
    if (lastFilterType[slot] != routinesType || withShaper != routinesWithShaper)
    {
        routinesType = lastFilterType[slot];
        routinesWithShaper = withShaper;
        chainRoutine = selectFilterChainRoutine (routinesType, withShaper);
        chainPairRoutine = selectFilterChainPairRoutine (routinesType, withShaper);
    }

    std::fill (sumL, sumL + osLength, 0.0f);
    std::fill (sumR, sumR + osLength, 0.0f);
    FilterVoiceGroup* groups = groupBuffer[slot].get();
    const int absoluteStart = blockOffset; // relative to the call's start sample, added below
    const int numGroups = (numRendered + 3) >> 2;
    const int numUnits = setup.hasUnit3() ? 3 : (setup.hasUnit2() ? 2 : 1);
    // Each group's filters, lane by lane: loaded into the group, saved back from it below.
    CQUOXVcf* groupVcfs[kGroupsPerSlot][4];
    // Only the engine's voices are kept: the display and a warm-up start from their saved state.
    const bool keeping = ! displayMode && ! warmUp;
    bool takenUp[kGroupsPerSlot] {};

    if (chainRoutine != nullptr && numRendered > 0)
    {
        for (int g = 0; g < numGroups; ++g)
        {
            groupFilters (render, numRendered, g, groupVcfs[g]);
            bool same = keeping && keptFilterType[slot][g] == lastFilterType[slot];
            for (int lane = 0; lane < 4; ++lane)
                same = same && groupVcfs[g][lane] != nullptr && keptFilters[slot][g][lane] == groupVcfs[g][lane];
            takenUp[g] = same;
        }
        // Every other kept filter goes back to its saved state before any group is loaded: a
        // filter may come back in another lane, and its old group may be loaded first.
        for (int g = 0; g < kGroupsPerSlot; ++g)
            if (! takenUp[g] && (keptGroups[slot] >> g & 1u) != 0)
            {
                for (CQUOXVcf* vcf : keptFilters[slot][g])
                    if (vcf != nullptr)
                        vcf->takeBackKeptState();
                keptGroups[slot] &= ~(1u << g);
            }

        // The same targets for every group, and whether ramps towards them stand once loaded.
        const float targets[3] = { values.laneGain, values.linearDrive, values.feedback };
        const bool targetsStand = standsOnceLoaded (targets[0]) && standsOnceLoaded (targets[1]) && standsOnceLoaded (targets[2]);
        for (int g = 0; g < numGroups; ++g)
        {
            CQUOXVcf** vcfs = groupVcfs[g];
            for (int n = g * 4; n < std::min (numRendered, g * 4 + 4); ++n)
                if (render[n].bufferIsClear != nullptr)
                    *render[n].bufferIsClear = false;
            // A kept group's filters were all loaded with the group the last time, towards the
            // targets recorded then (each load records its own): asked for the same again, every
            // lane's ramps start where they end, and the ramps the load writes stand.
            uint32_t (&recorded)[3] = rampTargets[slot][g];
            const bool sameTargets = takenUp[g] && bitsOf (targets[0]) == recorded[0]
                                     && bitsOf (targets[1]) == recorded[1] && bitsOf (targets[2]) == recorded[2];
            if (takenUp[g])
                CQUOXVcf::reloadKeptGroup (&groups[g], vcfs, setup.unit1Type, setup.unit1Subtype, setup.hasUnit2(),
                                           setup.hasUnit3(), values.laneGain, values.linearDrive, values.feedback, osLength,
                                           sameTargets && rampsStood[slot][g]);
            else
                CQUOXVcf::loadGroupState (&groups[g], vcfs, setup.unit1Type, setup.unit1Subtype, setup.hasUnit2(),
                                          setup.hasUnit3(), values.laneGain, values.linearDrive, values.feedback, osLength);
            for (int r = 0; r < 3; ++r)
                recorded[r] = bitsOf (targets[r]);
            rampsStood[slot][g] = sameTargets && targetsStand;
            const float* sources[2][4];
            for (int lane = 0; lane < 4; ++lane)
                for (int ch = 0; ch < 2; ++ch)
                    sources[ch][lane] = g * 4 + lane < numRendered
                                            ? render[g * 4 + lane].buffer[ch] + callStart + absoluteStart
                                            : silence;
            stuffInputs (groups[g].inputL, sources[0], length, factor);
            stuffInputs (groups[g].inputR, sources[1], length, factor);
        }

        // Group g's lane outputs land at g x osLength, so that all voices are decimated in one pass.
        for (int g = 0; g < numGroups; g += 2)
        {
            QUOXSimd* l = laneOutL + g * osLength;
            QUOXSimd* r = laneOutR + g * osLength;
            if (g + 1 < numGroups)
                chainPairRoutine (groups[g], groups[g + 1], sumL, sumR, l, r, osLength);
            else
                chainRoutine (groups[g], sumL, sumR, l, r, osLength);
        }
        if (! displayMode)
            writeVoiceOutputs (render, numRendered, numGroups, laneOutL, laneOutR, factor, slot, absoluteStart, length);
    }

    if (! warmUp)
    {
        float* outL = output.channels[0] + output.startSample + blockOffset;
        float* outR = output.numChannels > 1 ? output.channels[1] + output.startSample + blockOffset : scratch[1];
        if (factor == 1)
        {
            std::copy (sumL, sumL + length, outL);
            std::copy (sumR, sumR + length, outR);
        }
        else if (factor == 2)
            sumDecimator[slot].processTwoChannels (sumL, sumR, osLength, outL, outR);
        else
            for (int j = 0; j < length; ++j)
            {
                outL[j] = 4.0f * sumL[4 * j];
                outR[j] = 4.0f * sumR[4 * j];
            }
    }

    if (chainRoutine != nullptr && numRendered > 0)
        for (int g = 0; g < numGroups; ++g)
        {
            // A full group stays in its lanes; one with empty lanes is loaded afresh each time, so
            // that those lanes start from zeros again.
            bool full = keeping;
            for (int lane = 0; lane < 4; ++lane)
                full = full && groupVcfs[g][lane] != nullptr;
            // A group taken up kept stays kept in the same entries under the same type: its
            // filters point at them already, and only the coefficients go back.
            if (full && takenUp[g])
                CQUOXVcf::keepKeptGroupState (groups[g], groupVcfs[g], numUnits);
            else if (full)
            {
                keptFilterType[slot][g] = lastFilterType[slot];
                CQUOXVcf::keepGroupState (groupVcfs[g], keptFilters[slot][g], numUnits);
                keptGroups[slot] |= 1u << g;
            }
            else
                CQUOXVcf::saveGroupState (groupVcfs[g], numUnits);
        }
}

void CQUOXFilterBank::groupFilters (const VoiceRender* render, int numRendered, int group, CQUOXVcf** vcfs) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
        vcfs[lane] = group * 4 + lane < numRendered ? render[group * 4 + lane].vcf : nullptr;
}

namespace
{
// Zero stuffing of four voices into the lanes: each input sample, then Factor - 1 zeros. Four
// samples of the four voices are turned into four vectors at a time.
template <int Factor> void stuffLanes (QUOXSimd* lanes, const float* const* sources, int length) noexcept
{
    const QUOXSimd zero;
    auto put = [lanes, zero] (int j, QUOXSimd v) {
        lanes[j * Factor] = v;
        for (int k = 1; k < Factor; ++k)
            lanes[j * Factor + k] = zero;
    };
    int j = 0;
    for (; j + 4 <= length; j += 4)
    {
        QUOXSimd a = QUOXSimd::loadUnaligned (sources[0] + j), b = QUOXSimd::loadUnaligned (sources[1] + j);
        QUOXSimd c = QUOXSimd::loadUnaligned (sources[2] + j), d = QUOXSimd::loadUnaligned (sources[3] + j);
        QUOXSimd::transpose4 (a, b, c, d);
        put (j, a);
        put (j + 1, b);
        put (j + 2, c);
        put (j + 3, d);
    }
    for (; j < length; ++j)
        put (j, QUOXSimd (sources[0][j], sources[1][j], sources[2][j], sources[3][j]));
}
} // namespace

void CQUOXFilterBank::stuffInputs (QUOXSimd* lanes, const float* const* sources, int length, int factor) noexcept
{
    if (factor == 4)
        stuffLanes<4> (lanes, sources, length);
    else if (factor == 2)
        stuffLanes<2> (lanes, sources, length);
    else
        stuffLanes<1> (lanes, sources, length);
}

void CQUOXFilterBank::writeVoiceOutputs (VoiceRender* render, int numRendered, int numGroups, const QUOXSimd* outL,
                                         const QUOXSimd* outR, int factor, int slot, int blockOffset, int length) noexcept
{
    const int osLength = length * factor;
    const int lanesUsed = std::min (4 * numGroups, numRendered);
    if (factor == 2)
    {
        // The decimator reads the lanes of the groups in use: those left over are empty.
        FilterLaneDecimator::VoiceState* states[kNumVoices];
        float* dstL[kNumVoices];
        float* dstR[kNumVoices];
        for (int lane = lanesUsed; lane < 4 * numGroups; ++lane)
        {
            states[lane] = nullptr;
            dstL[lane] = dstR[lane] = nullptr;
        }
        for (int lane = 0; lane < lanesUsed; ++lane)
        {
            VoiceRender& vr = render[lane];
            states[lane] = &voiceDecimator[slot][vr.voiceIndex & 15];
            dstL[lane] = vr.buffer[0] + callStart + blockOffset;
            dstR[lane] = vr.buffer[1] + callStart + blockOffset;
        }
        FilterLaneDecimator::process (laneDecimator[slot], states, outL, outR, osLength, dstL, dstR, numGroups);
        return;
    }
    // Factor 4 keeps every fourth sample, times 4 for the zero stuffing, unfiltered.
    const float scale = factor == 4 ? 4.0f : 1.0f;
    for (int lane = 0; lane < lanesUsed; ++lane)
    {
        VoiceRender& vr = render[lane];
        const QUOXSimd* l = outL + (lane >> 2) * osLength;
        const QUOXSimd* r = outR + (lane >> 2) * osLength;
        float* dstL = vr.buffer[0] + callStart + blockOffset;
        float* dstR = vr.buffer[1] + callStart + blockOffset;
        for (int j = 0; j < length; ++j)
        {
            dstL[j] = scale * l[j * factor].lane (lane & 3);
            dstR[j] = scale * r[j * factor].lane (lane & 3);
        }
    }
}

void CQUOXFilterBank::renderPerVoice (const FilterTypeSetup& setup, const SlotValues& values, VoiceRender* render,
                                      int numRendered, const BlockView& output, int blockOffset, int length,
                                      bool displayMode, bool warmUp) noexcept
{
    const int osLength = length * 4;
    for (int n = 0; n < numRendered; ++n)
    {
        VoiceRender& vr = render[n];
        CQUOXVcf& vcf = *vr.vcf;
        if (vr.bufferIsClear != nullptr)
            *vr.bufferIsClear = false;
        float* bufL = vr.buffer[0] + callStart + blockOffset;
        float* bufR = vr.buffer[1] + callStart + blockOffset;

        if (setup.unit1Type == FilterUnit::twoPole)
        {
            vcf.twoPoleSaturate = 1;
            vcf.updateTwoPoleCoefficients();
            for (int j = 0; j < length; ++j)
            {
                double yL, yR;
                vcf.processTwoPoleStereoSample ((double) bufL[j], (double) bufR[j], yL, yR);
                if (! warmUp)
                {
                    bufL[j] = (float) yL;
                    bufR[j] = (float) yR;
                }
            }
        }
        else
        {
            for (int j = 0; j < length; ++j)
                for (int k = 0; k < 4; ++k)
                {
                    scratch[0][4 * j + k] = bufL[j];
                    scratch[1][4 * j + k] = bufR[j];
                }
            vcf.setCombParameter ("m_fCombDryWet", true, osLength - 1, 100.0f);
            vcf.setCombParameter ("m_fCombDrive", vcf.jumpsRamps(), osLength - 1, values.slotDrive);
            vcf.setCombParameter ("m_fCombGain", vcf.jumpsRamps(), osLength - 1, values.slotGain);
            float* channels[2] = { scratch[0], scratch[1] };
            if (setup.unit1Type == FilterUnit::screamCore)
                vcf.ladder.process (channels, 2, osLength);
            vcf.processCombCore (scratch[0], scratch[1], osLength);
            if (! warmUp)
            {
                float* destination[2] = { bufL, bufR };
                vcf.decimator.process (BlockView { channels, 2, 0, osLength }, osLength, BlockView { destination, 2, 0, length });
            }
        }

        if (! displayMode)
            for (int ch = 0; ch < std::min (output.numChannels, 2); ++ch)
            {
                float* out = output.channels[ch] + output.startSample + blockOffset;
                const float* voiceOut = ch == 0 ? bufL : bufR;
                for (int j = 0; j < length; ++j)
                    out[j] += voiceOut[j];
            }
    }
}
