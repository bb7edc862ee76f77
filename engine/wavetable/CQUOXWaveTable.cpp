#include "engine/wavetable/CQUOXWaveTable.h"

#include "engine/wavetable/CQUOXFft.h"
#include "engine/wavetable/CQUOXWaveTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr int kN = CQUOXWaveTable::kCycleLength;
constexpr float kSmallBinPower = 1e-9f;
// The float 9.99999997e-7: a bin counts as a harmonic from this |re| + |im| on.
constexpr float kHarmonicThreshold = 1e-6f;
// A copy with h harmonics plays up to (2/3)/h cycles per sample, where its top harmonic reaches
// two thirds of the sample rate and folds back no lower than a third of it.
constexpr double kTopHarmonicLimit = 2.0 / 3.0;
constexpr int kMaxBlockSize = 32768;

// The engine's plans, their lock and the serial counter of new tables. One set serves every table of
// the process; it is made by the first table's constructor, which never runs on the audio thread.
// Their home is the engine settings object: once it holds them, these two functions are the only
// place to change.
CQUOXFft& sharedFft()
{
    static CQUOXFft fft;
    return fft;
}

std::atomic<int>& wavetableCounter()
{
    static std::atomic<int> counter { 0 };
    return counter;
}

int highestHarmonic (const std::vector<std::complex<float>>& spectrum)
{
    if (spectrum.size() < (size_t) kN)
        return 0;
    for (int k = kN / 2; k >= 1; --k)
    {
        const auto& bin = spectrum[(size_t) k];
        if (std::abs (bin.real()) + std::abs (bin.imag()) >= kHarmonicThreshold)
            return k;
    }
    return 0;
}

// Fills the synthesis input with the bins a copy of c harmonics keeps in the given mode.
void selectBins (std::complex<float>* in, const std::complex<float>* source, int c, int frequencyMode)
{
    c = std::min (c, kN / 2);
    if (c <= 0)
        return;

    switch (frequencyMode)
    {
        case CQUOXWaveTable::kFrequencyModeSharp:
            for (int j = 1; j <= c; ++j)
            {
                in[j] = source[j];
                in[kN - j] = source[kN - j];
            }
            break;

        case CQUOXWaveTable::kFrequencyModeSoft:
        {
            // Flat up to 30 % of the harmonics, then a 1 / (x^2 + 1) roll-off.
            const int count = c > 10 ? c - 1 : c;
            const float knee = 0.3f * (float) count;
            for (int j = 1; j <= count; ++j)
            {
                float w = 1.0f;
                if ((float) j > knee)
                {
                    const float x = std::trunc ((float) j - knee) * 2.857143f / (float) count;
                    w = 1.0f / (x * x + 1.0f);
                }
                in[j] = source[j] * w;
                in[kN - j] = source[kN - j] * w;
            }
            break;
        }

        case CQUOXWaveTable::kFrequencyModeDull:
            for (int i = 0; i < c; ++i)
            {
                const float w = 1.0f - (float) i / (float) c;
                in[i + 1] = source[i + 1] * w;
                in[kN - 1 - i] = source[kN - 1 - i] * w;
            }
            break;

        default:
            // An unknown mode gives a silent copy.
            break;
    }
}

void assignSamples (std::vector<float>& target, const std::vector<float>& source)
{
    // assign keeps the capacity, so refilling a copy that was built before does not allocate.
    if (&target != &source)
        target.assign (source.begin(), source.end());
}

void fillEntry (WaveTableFreq& e, int length, const std::vector<float>& samples, int harmonics, bool needsBuild,
                float minFrequency, float maxFrequency, float wtfxValue, int wtfxType, bool intoCache,
                const std::vector<float>& sourceCycle)
{
    assignSamples (e.samples, samples);
    e.length = length;
    e.maxFrequency = e.baseMaxFrequency = maxFrequency;
    e.minFrequency = e.baseMinFrequency = minFrequency;
    e.harmonics = harmonics;
    e.isFree = 0;
    e.needsBuild = needsBuild ? 1 : 0;
    e.wtfxValue = wtfxValue;
    e.wtfxType = wtfxType;
    e.isCacheEntry = intoCache ? 1 : 0;
    assignSamples (e.sourceCycle, sourceCycle);
}

// The 8 lower-case hex digits of every sample's bit pattern, most significant first.
juce::String encodeCycle (const std::vector<float>& cycle)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text ((size_t) kN * 8, '0');
    for (int j = 0; j < kN; ++j)
    {
        std::uint32_t bits = 0;
        const float sample = j < (int) cycle.size() ? cycle[(size_t) j] : 0.0f;
        std::memcpy (&bits, &sample, sizeof (bits));
        for (int d = 0; d < 8; ++d)
            text[(size_t) (8 * j + d)] = digits[(bits >> (28 - 4 * d)) & 0xfu];
    }
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

int hexDigit (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Exactly 2048 words of 8 hex digits (either case); anything else is refused.
bool decodeCycle (const juce::String& text, std::vector<float>& cycle)
{
    if (text.getNumBytesAsUTF8() != (size_t) kN * 8)
        return false;
    const char* raw = text.toRawUTF8();
    cycle.assign ((size_t) kN, 0.0f);
    for (int j = 0; j < kN; ++j)
    {
        std::uint32_t bits = 0;
        for (int d = 0; d < 8; ++d)
        {
            const int digit = hexDigit (raw[8 * j + d]);
            if (digit < 0)
                return false;
            bits = (bits << 4) | (std::uint32_t) digit;
        }
        std::memcpy (&cycle[(size_t) j], &bits, sizeof (bits));
    }
    return true;
}

// An integer property inside [low, high]. Text that is no number and numbers outside the range
// (however large) are refused before anything is converted to int.
bool readIntProperty (const juce::var& value, int low, int high, int& result)
{
    const double d = (double) value;
    if (! (d >= (double) low && d <= (double) high))
        return false;
    result = (int) d;
    return true;
}

const std::vector<float>& silentCycle()
{
    static const std::vector<float> silence ((size_t) kN, 0.0f);
    return silence;
}
} // namespace

CQUOXWaveTable::CQUOXWaveTable (CQUOXSettings* settingsToUse)
    : settings (settingsToUse),
      m_transformSource ((size_t) kCycleLength),
      m_transformWork ((size_t) kCycleLength),
      m_freshSpectrum ((size_t) kSpectrumLength),
      m_buildSamples ((size_t) kCycleLength)
{
    wavetableSerial = wavetableCounter().fetch_add (1);
    // Makes the shared plans on this (non-audio) thread if no table did before.
    sharedFft();

    for (int i = 0; i < kNumScratchBuffers; ++i)
        scratchBuffers.add (new juce::AudioBuffer<float> (i < 8 ? 1 : 2, 1));
    for (int i = 0; i < kNumWorkArrays; ++i)
        workArrayData[i] = scratchBuffers[i]->getWritePointer (0);

    clear();
}

CQUOXWaveTable::~CQUOXWaveTable() = default;

CQUOXFft& CQUOXWaveTable::fft() const
{
    return sharedFft();
}

bool CQUOXWaveTable::hasPosition (int position) const
{
    return position >= 0 && position < (int) positions.size();
}

void CQUOXWaveTable::renumberPositions()
{
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i].wtPos = (int) i;
    numPositions = (int) positions.size();
}

void CQUOXWaveTable::clear()
{
    const juce::ScopedLock lock (tableLock);
    numPositions = 0;
    positions.clear();
    changeCounter = 0;
    waveTableName = {};
    lastTableIndex[0] = 0;
    lastTableIndex[1] = 0;
}

void CQUOXWaveTable::copyFrom (const CQUOXWaveTable& source)
{
    if (&source == this)
        return;

    clear();
    const juce::ScopedLock lock (tableLock);
    waveTableName = source.waveTableName;
    positions.reserve (source.positions.size());
    for (const auto& from : source.positions)
    {
        WaveTablePosition p (*this);
        p.wtPos = from.wtPos;
        p.naiveTable = from.naiveTable;
        p.spectrum = from.spectrum;
        p.maxHarmonics = from.maxHarmonics;
        p.isInitial = from.isInitial;
        // Empty, but with room kept, so the first transformed build does not allocate them.
        p.transformedCycle.clear();
        p.displayCycle.clear();
        p.needsRegeneration = true;
        positions.push_back (std::move (p));
    }
    numPositions = (int) positions.size();
    changeCounter = source.changeCounter.load();
    multiSelect = source.multiSelect.load();
    multiSelectBegin = source.multiSelectBegin.load();
    multiSelectEnd = source.multiSelectEnd.load();
    selectedWTPos = source.selectedWTPos.load();
}

std::shared_ptr<CQUOXWaveTable> CQUOXWaveTable::createSharedCopy (bool dropCachedTables, bool copyTables) const
{
    auto copy = std::make_shared<CQUOXWaveTable> (settings);
    {
        // The source may be the table the audio thread plays, whose band-limited copies it builds in
        // place; holding the lock keeps a half-written copy (or a vector being regrown) out of ours.
        const juce::ScopedLock sourceLock (tableLock);
        copy->copyFrom (*this);
        if (copyTables)
        {
            for (size_t i = 0; i < positions.size() && i < copy->positions.size(); ++i)
            {
                const auto& from = positions[i];
                auto& to = copy->positions[i];
                to.needsRegeneration = from.needsRegeneration.load();
                to.numWaveTableFreqs = from.numWaveTableFreqs;
                to.numCachedWaveTableFreqs = from.numCachedWaveTableFreqs;
                to.waveTableFreqs = from.waveTableFreqs;
                to.cachedWaveTableFreqs = from.cachedWaveTableFreqs;
            }
        }
    }
    if (dropCachedTables)
        copy->clearBandLimitedTables();
    return copy;
}

void CQUOXWaveTable::clearBandLimitedTables()
{
    const juce::ScopedLock lock (tableLock);
    for (auto& p : positions)
    {
        p.cachedWaveTableFreqs.clear();
        p.numCachedWaveTableFreqs = 0;
        p.transformedCycle.clear();
        p.displayCycle.clear();
        p.transformedCycleValid = 0;
        p.tablesTransformed = 0;
    }
}

void CQUOXWaveTable::insertSilentPosition (int index)
{
    positions.insert (positions.begin() + index, WaveTablePosition (*this));
    renumberPositions();
    changeCounter.fetch_add (1);
    addBandLimitedTable (index, kCycleLength, silentCycle(), 0, false, 0.0f, 1.0f, 0.0f, 0, false,
                         positions[(size_t) index].transformedCycle);
}

void CQUOXWaveTable::addPosition()
{
    const juce::ScopedLock lock (tableLock);
    if ((int) positions.size() >= kMaxPositions)
        return;
    insertSilentPosition ((int) positions.size());
}

void CQUOXWaveTable::insertEmptyPositionAfter (int position)
{
    const juce::ScopedLock lock (tableLock);
    // -1 inserts at the front.
    if ((int) positions.size() >= kMaxPositions || position < -1 || position >= (int) positions.size())
        return;
    insertSilentPosition (position + 1);
}

void CQUOXWaveTable::duplicatePosition (int from, int insertAt)
{
    const juce::ScopedLock lock (tableLock);
    if ((int) positions.size() >= kMaxPositions || ! hasPosition (from) || insertAt < 0 || insertAt > (int) positions.size())
        return;
    // Copied before the insertion, which may move the source.
    WaveTablePosition copy = positions[(size_t) from];
    positions.insert (positions.begin() + insertAt, std::move (copy));
    renumberPositions();
    changeCounter.fetch_add (1);
}

bool CQUOXWaveTable::copyPositionToWaveTable (int from, int insertAt, CQUOXWaveTable& target)
{
    const juce::ScopedLock targetLock (target.tableLock);
    if ((int) target.positions.size() >= kMaxPositions || ! hasPosition (from)
        || insertAt < 0 || insertAt > (int) target.positions.size())
        return false;
    WaveTablePosition copy = positions[(size_t) from];
    target.positions.insert (target.positions.begin() + insertAt, std::move (copy));
    target.renumberPositions();
    target.changeCounter.fetch_add (1);
    return true;
}

bool CQUOXWaveTable::movePosition (int from, int insertAt)
{
    const juce::ScopedLock lock (tableLock);
    // A move is a copy and a delete of the original: a copy that is refused (a full table) must
    // not be followed by the delete, which would lose the position.
    if (! copyPositionToWaveTable (from, insertAt, *this))
        return false;
    deletePosition (from < insertAt ? from : from + 1);
    return true;
}

void CQUOXWaveTable::deletePosition (int position)
{
    const juce::ScopedLock lock (tableLock);
    if (hasPosition (position))
    {
        positions.erase (positions.begin() + position);
        changeCounter.fetch_add (1);
    }
    renumberPositions();

    const int count = (int) positions.size();
    if (count == 0)
    {
        multiSelect = false;
        multiSelectBegin = 0;
        multiSelectEnd = 0;
        selectedWTPos = 0;
        return;
    }
    auto clampSelection = [count] (std::atomic<int>& value) { value = std::clamp (value.load(), 0, count - 1); };
    clampSelection (selectedWTPos);
    clampSelection (multiSelectBegin);
    clampSelection (multiSelectEnd);
}

bool CQUOXWaveTable::loadWaveTableCycles (const WaveTableFileCycles& source, bool buildNow, int frequencyMode)
{
    const juce::ScopedLock lock (tableLock);
    clear();
    const int available = (int) (source.cycles.size() / (size_t) kCycleLength);
    const int count = std::clamp (source.numCycles, 0, std::min (kMaxPositions, available));
    for (int i = 0; i < count; ++i)
        addPosition();
    std::vector<float> cycle ((size_t) kCycleLength);
    for (int i = 0; i < count; ++i)
    {
        const float* data = source.getCycle (i);
        cycle.assign (data, data + kCycleLength);
        setNaiveTable (i, cycle, buildNow, frequencyMode);
    }
    waveTableName = source.fileName;
    return true;
}

std::vector<float> CQUOXWaveTable::stretchSamples (const std::vector<float>& cycle, float amount)
{
    std::vector<float> result ((size_t) kCycleLength, 0.0f);
    if (cycle.size() == (size_t) kCycleLength)
    {
        CQUOXWaveTransforms::stretchInto (cycle.data(), amount, result.data());
    }
    else
    {
        std::vector<float> padded ((size_t) kCycleLength, 0.0f);
        std::copy_n (cycle.begin(), std::min (cycle.size(), padded.size()), padded.begin());
        CQUOXWaveTransforms::stretchInto (padded.data(), amount, result.data());
    }
    return result;
}

std::vector<float> CQUOXWaveTable::stretchCycle (const std::vector<WaveTablePosition>& positions, int amount, int position, float factor)
{
    if (positions.empty())
        return std::vector<float> ((size_t) kCycleLength, 0.0f);
    const auto& chosen = positions[(position >= 0 && position < (int) positions.size()) ? (size_t) position : 0];
    return stretchSamples (chosen.naiveTable, (float) amount * factor);
}

std::vector<float> CQUOXWaveTable::squeezeCycle (const std::vector<WaveTablePosition>& positions, int amount, int position, float factor)
{
    std::vector<float> out ((size_t) kCycleLength, 0.0f);
    if (positions.empty())
        return out;
    const auto& c = positions[(position >= 0 && position < (int) positions.size()) ? (size_t) position : 0].naiveTable;
    if (c.size() != (size_t) kCycleLength)
        return out;

    // The whole cycle squeezed into the first B samples, the rest silent.
    const float b = ((float) amount * -7.9688716f) * factor + 2048.0f;
    if (! (b > 0.0f))
        return out;
    const int n = (int) std::min (b, 2048.0f);
    for (int i = 0; i < n; ++i)
    {
        const float x = (float) i * 2048.0f / b;
        const int k = std::min ((int) x, kCycleLength - 1);
        const float a = c[(size_t) k];
        out[(size_t) i] = a + (c[(size_t) ((k + 1) % kCycleLength)] - a) * (x - (float) k);
    }
    return out;
}

void CQUOXWaveTable::fillLFOWaveCycle (float* cycle, int lfoWave)
{
    if (cycle == nullptr)
        return;
    for (int i = 0; i < kCycleLength; ++i)
    {
        switch (lfoWave)
        {
            case 0: cycle[i] = (float) std::sin ((double) i * 0.0030679615757712823); break;
            case 1: cycle[i] = i <= 1023 ? (float) i * 0.0009770396f : (float) i * 0.0009770396f - 2.0f; break;
            case 2: cycle[i] = 1.0f - (float) std::abs (((i + 512) % 2048) - 1024) * 0.001953125f; break;
            case 3: cycle[i] = i < 1024 ? 1.0f : -1.0f; break;
            case 5: cycle[i] = i < 1024 ? (float) i * 0.0009765625f : (float) std::sin ((double) i * 0.0030679615757712823); break;
            default: return; // noise and sample & hold have no fixed cycle
        }
    }
}

void CQUOXWaveTable::setPositionFromSpectrum (int position, std::vector<std::complex<float>>& spectrum, bool buildNow, bool clip, int frequencyMode)
{
    const juce::ScopedLock lock (tableLock);
    spectrum.resize ((size_t) kSpectrumLength);
    // A one-sided spectrum: with the cycle carried in the imaginary part it synthesises the same
    // cycle as the two-sided one.
    for (int k = 1; k < kSpectrumLength; ++k)
        spectrum[(size_t) k] = k < kN / 2 ? spectrum[(size_t) k] * 2.0f : std::complex<float> (0.0f, 0.0f);

    if (! hasPosition (position))
        return;

    auto& p = positions[(size_t) position];
    p.spectrum = spectrum;
    p.isInitial = false;
    p.maxHarmonics = highestHarmonic (p.spectrum);

    // A silent spectrum has no harmonic to place; its copy covers the whole range instead of
    // dividing by zero.
    const float top = p.maxHarmonics > 0 ? (float) (kTopHarmonicLimit / p.maxHarmonics) : 1.0f;
    buildBandLimitedTable (position, kCycleLength, p.maxHarmonics, ! p.waveTableFreqs.empty(), 0,
                           0.0f, top, 0.0f, 0.0f, frequencyMode, 0);

    std::vector<float> s = p.waveTableFreqs.empty() ? std::vector<float> ((size_t) kCycleLength, 0.0f)
                                                    : p.waveTableFreqs[0].samples;
    s.resize ((size_t) kCycleLength, 0.0f);
    if (clip)
    {
        for (float& v : s)
            v = std::clamp (v, -1.0f, 1.0f);
    }
    else
    {
        CQUOXWaveTransforms::normalise (s);
    }
    setNaiveTable (position, s, buildNow, frequencyMode);
}

const std::vector<float>& CQUOXWaveTable::getTransformedCycle (int position, int wtfxType, bool force, float wtfxValue)
{
    if (positions.empty())
        return silentCycle();
    if (! hasPosition (position))
        return positions[0].naiveTable;

    auto& p = positions[(size_t) position];
    // The cached display cycle is only returned when it holds a whole cycle; a copied table starts
    // with an empty one, which a caller reading 2048 samples must never get.
    if (p.tablesTransformed.load() != 0 && ! force && p.displayCycle.size() == (size_t) kCycleLength)
        return p.displayCycle;
    if (wtfxType == 0 || wtfxType == CQUOXWaveTransforms::kFmFromNext)
        return p.naiveTable;

    p.displayCycle = p.naiveTable;
    CQUOXWaveTransforms::applyTransform (wtfxType, p.displayCycle, wtfxValue);
    return p.displayCycle;
}

bool CQUOXWaveTable::computeSpectrum (const std::vector<float>& cycle, std::vector<std::complex<float>>& spectrum) const
{
    if (spectrum.size() != (size_t) kSpectrumLength)
        spectrum.assign ((size_t) kSpectrumLength, std::complex<float> (0.0f, 0.0f));

    const int n = std::min ((int) cycle.size(), kN);
    const bool done = fft().transform (
        +1,
        [&cycle, n] (std::complex<float>* in)
        {
            for (int i = 0; i < n; ++i)
                in[i] = { 0.0f, cycle[(size_t) i] };
        },
        [&spectrum] (const std::complex<float>* out) { std::copy (out, out + kN, spectrum.begin()); });
    if (! done)
    {
        std::fill (spectrum.begin(), spectrum.end(), std::complex<float> (0.0f, 0.0f));
        return false;
    }

    for (auto& bin : spectrum)
    {
        const float re = bin.real() * 0.00048828125f;
        const float im = bin.imag() * 0.00048828125f;
        const float power = (float) ((double) re * re + (double) im * im);
        // Rounding noise carries no phase worth keeping.
        bin = power < kSmallBinPower ? std::complex<float> (std::sqrt (power), 0.0f) : std::complex<float> (re, im);
    }
    spectrum[0] = {};
    spectrum[(size_t) kN / 2] = {};
    return true;
}

void CQUOXWaveTable::setNaiveTable (int position, const std::vector<float>& cycle, bool buildNow, int frequencyMode)
{
    const juce::ScopedLock lock (tableLock);
    if (! hasPosition (position))
        return;

    auto& p = positions[(size_t) position];
    if (&cycle != &p.naiveTable)
    {
        p.naiveTable.assign (cycle.begin(), cycle.begin() + (std::ptrdiff_t) std::min (cycle.size(), (size_t) kCycleLength));
        p.naiveTable.resize ((size_t) kCycleLength, 0.0f);
    }
    p.needsRegeneration = true;
    p.isInitial = false;
    changeCounter.fetch_add (1);
    for (auto& e : p.waveTableFreqs)
    {
        e.isFree = 1;
        e.needsBuild = 1;
    }

    regenerateBandLimitedTables (position, p.naiveTable, buildNow, frequencyMode);
    p.needsRegeneration = false;
    p.isInitial = false;
}

void CQUOXWaveTable::regenerateBandLimitedTables (int position, const std::vector<float>& cycle, bool buildNow, int frequencyMode)
{
    const juce::ScopedLock lock (tableLock);
    if (! hasPosition (position))
        return;

    auto& p = positions[(size_t) position];
    for (auto& e : p.waveTableFreqs)
        e.isFree = 1;
    p.numWaveTableFreqs = 0;
    // Emptied, not released: this also runs on the audio thread, which frees nothing.
    emptyTransformCache (p);

    computeSpectrum (cycle, p.spectrum);
    p.maxHarmonics = highestHarmonic (p.spectrum);
    p.isInitial = false;

    if (p.maxHarmonics == 0)
    {
        addBandLimitedTable (position, kCycleLength, silentCycle(), 0, false, 0.0f, 1.0f, 0.0f, 0, false, p.transformedCycle);
    }
    else
    {
        // The harmonic ladder: each rung keeps 80 % of the harmonics of the one below and takes over
        // where that one's top harmonic would pass the limit.
        static const std::vector<float> noSamples;
        int h = p.maxHarmonics;
        float lower = 0.0f;
        float upper = (float) (kTopHarmonicLimit / h);
        for (;;)
        {
            if (buildNow)
                buildBandLimitedTable (position, kCycleLength, h, false, 0, lower, upper, 0.0f, 0.0f, frequencyMode, 0);
            else
                addBandLimitedTable (position, kCycleLength, noSamples, h, true, lower, upper, 0.0f, 0, false, p.transformedCycle);

            const int next = (int) ((double) h * 0.8);
            if (next == h || next == 0)
                break;
            lower = upper;
            upper = (float) (kTopHarmonicLimit / next);
            h = next;
        }
    }
    changeCounter.fetch_add (1);
}

void CQUOXWaveTable::buildBandLimitedTable (int position, int length, int harmonics, bool refill, int entryIndex,
                                            float minFrequency, float maxFrequency, float wtfxValue, float playFrequency,
                                            int frequencyMode, int wtfxType)
{
    const juce::ScopedLock lock (tableLock);
    if (! hasPosition (position))
        return;

    auto& p = positions[(size_t) position];
    const int t = wtfxType == CQUOXWaveTransforms::kFmFromNext ? 0 : wtfxType;

    const std::complex<float>* source = p.spectrum.data();
    int c = harmonics;
    float u = maxFrequency;
    const TransformedBuildMemo::Entry* known = nullptr;
    bool spectrumDone = true;
    if (t >= 1)
    {
        // A transformed copy is made for the pitch being played: its harmonics reach the Nyquist
        // frequency there, and it serves up to an octave above.
        const float twice = 2.0f * playFrequency;
        if (! (twice < minFrequency))
            u = twice;
        c = (u > 0.0f && std::isfinite (u)) ? (int) std::min (std::trunc (1.0 / (double) u), 1024.0) : 0;

        known = m_buildMemo.find (p.naiveTable, t, wtfxValue, c, frequencyMode);
        if (known != nullptr)
            p.transformedCycle.assign (known->transformed.begin(), known->transformed.end());
        else if (const auto* analysed = m_spectrumMemo.find (p.naiveTable, t, wtfxValue))
        {
            p.transformedCycle.assign (analysed->transformed.begin(), analysed->transformed.end());
            source = analysed->spectrum.data();
        }
        else
        {
            p.transformedCycle.assign (p.naiveTable.begin(), p.naiveTable.end());
            CQUOXWaveTransforms::applyTransform (t, p.transformedCycle, wtfxValue, m_transformSource, m_transformWork);
            spectrumDone = computeSpectrum (p.transformedCycle, m_freshSpectrum);
            source = m_freshSpectrum.data();
            // Only a spectrum whose transform ran is one to give again.
            if (spectrumDone)
                m_spectrumMemo.store (p.naiveTable, t, wtfxValue, p.transformedCycle, m_freshSpectrum);
        }
        p.transformedCycleValid = 1;
        p.tablesTransformed = 1;
    }
    else
    {
        p.tablesTransformed = 0;
        if (p.spectrum.size() != (size_t) kSpectrumLength)
            c = 0;
    }

    if (known != nullptr)
        std::copy (known->samples.begin(), known->samples.end(), m_buildSamples.begin());
    else
    {
        const bool done = fft().transform (
            -1,
            [source, c, frequencyMode] (std::complex<float>* in) { selectBins (in, source, c, frequencyMode); },
            [this] (const std::complex<float>* out)
            {
                for (int n = 0; n < kN; ++n)
                    m_buildSamples[(size_t) n] = out[n].imag();
            });
        if (! done)
            std::fill (m_buildSamples.begin(), m_buildSamples.end(), 0.0f);
        // Only a build whose transforms both ran is one to give again.
        if (t >= 1 && done && spectrumDone)
            m_buildMemo.store (p.naiveTable, t, wtfxValue, c, frequencyMode, p.transformedCycle, m_buildSamples);
    }

    if (refill)
    {
        if (entryIndex < 0 || entryIndex >= (int) p.waveTableFreqs.size())
            return;
        auto& e = p.waveTableFreqs[(size_t) entryIndex];
        if (t >= 1)
        {
            e.minFrequency = minFrequency;
            e.maxFrequency = u;
        }
        else
        {
            // A copy built without transform returns to its registered range.
            e.minFrequency = e.baseMinFrequency;
            e.maxFrequency = e.baseMaxFrequency;
        }
        assignSamples (e.samples, m_buildSamples);
        e.length = length;
        e.harmonics = harmonics;
        e.isFree = 0;
        e.needsBuild = 0;
        e.wtfxValue = wtfxValue;
        e.wtfxType = t;
        changeCounter.fetch_add (2);
    }
    else
    {
        addBandLimitedTable (position, length, m_buildSamples, harmonics, false, minFrequency, u, wtfxValue, t, false, p.transformedCycle);
        changeCounter.fetch_add (1);
    }
}

void CQUOXWaveTable::addBandLimitedTable (int position, int length, const std::vector<float>& samples, int harmonics,
                                          bool needsBuild, float minFrequency, float maxFrequency, float wtfxValue,
                                          int wtfxType, bool intoCache, const std::vector<float>& sourceCycle)
{
    const juce::ScopedLock lock (tableLock);
    if (! hasPosition (position))
        return;

    auto& p = positions[(size_t) position];
    if (! intoCache)
    {
        for (auto& e : p.waveTableFreqs)
        {
            if (e.isFree.load() != 0)
            {
                fillEntry (e, length, samples, harmonics, needsBuild, minFrequency, maxFrequency, wtfxValue, wtfxType, false, sourceCycle);
                ++p.numWaveTableFreqs;
                changeCounter.fetch_add (1);
                return;
            }
        }
    }

    if (intoCache)
    {
        // A reserved entry when there is one; otherwise (this is never the audio thread's path) a new
        // one within the position's room, built whole first: samples and sourceCycle may live in the
        // vector that grows.
        if (auto* slot = acquireCacheEntry (p))
        {
            fillEntry (*slot, length, samples, harmonics, needsBuild, minFrequency, maxFrequency, wtfxValue, wtfxType, true, sourceCycle);
            slot->cacheStamp = ++m_cacheClock;
            ++p.numCachedWaveTableFreqs;
        }
        else if ((int) p.cachedWaveTableFreqs.size() < kCacheEntriesPerPosition)
        {
            WaveTableFreq entry;
            fillEntry (entry, length, samples, harmonics, needsBuild, minFrequency, maxFrequency, wtfxValue, wtfxType, true, sourceCycle);
            entry.cacheStamp = ++m_cacheClock;
            p.cachedWaveTableFreqs.push_back (std::move (entry));
            ++p.numCachedWaveTableFreqs;
        }
        changeCounter.fetch_add (1);
        return;
    }

    // Built whole before it is appended: samples and sourceCycle may live in the vector that grows.
    // Registrations beyond the limit are dropped and not counted, so the count never names an entry
    // that does not exist.
    if ((int) p.waveTableFreqs.size() < kMaxWaveTableFreqs)
    {
        WaveTableFreq entry;
        fillEntry (entry, length, samples, harmonics, needsBuild, minFrequency, maxFrequency, wtfxValue, wtfxType, false, sourceCycle);
        p.waveTableFreqs.push_back (std::move (entry));
        ++p.numWaveTableFreqs;
    }
    changeCounter.fetch_add (1);
}

void CQUOXWaveTable::writeToValueTree (juce::ValueTree& tree, juce::UndoManager* undoManager)
{
    const juce::ScopedLock lock (tableLock);
    tree.removeAllChildren (undoManager);
    tree.removeAllProperties (undoManager);
    tree.setProperty ("waveTableName", waveTableName, undoManager);
    tree.setProperty ("numPositions", (int) positions.size(), undoManager);

    for (size_t i = 0; i < positions.size(); ++i)
    {
        const auto& p = positions[i];
        juce::ValueTree child ("waveTablePosition" + juce::String ((int) i));
        child.setProperty ("isInitial", p.isInitial, undoManager);
        if (! p.isInitial)
            child.setProperty ("naiveTable", encodeCycle (p.naiveTable), undoManager);
        child.setProperty ("maxHarmonics", p.maxHarmonics, undoManager);
        child.setProperty ("numWaveTableFreqs", p.numWaveTableFreqs, undoManager);
        child.setProperty ("wtPos", p.wtPos, undoManager);
        tree.appendChild (child, undoManager);
    }
    lastWrittenTree = tree.createCopy();
}

// A tree comes from a patch file or a host's state and is not trusted: it must name 1 to 256
// positions, each present as its own child with the right "wtPos" and, unless initial, exactly 2048
// words of hex digits. Anything else ends the read with false (the loader then abandons the patch);
// the positions read before the fault stay in the table.
bool CQUOXWaveTable::readFromValueTree (const juce::ValueTree& tree, int frequencyMode)
{
    const juce::ScopedLock lock (tableLock);
    clear();
    waveTableName = tree.getProperty ("waveTableName").toString();

    int count = 0;
    if (! readIntProperty (tree.getProperty ("numPositions"), 1, kMaxPositions, count))
        return false;

    positions.reserve ((size_t) count);
    for (int m = 0; m < count; ++m)
    {
        const auto child = tree.getChildWithName ("waveTablePosition" + juce::String (m));
        if (! child.isValid())
            return false;

        WaveTablePosition p (*this);
        p.needsRegeneration = true;
        p.isInitial = (bool) child.getProperty ("isInitial");
        if (! p.isInitial && ! decodeCycle (child.getProperty ("naiveTable").toString(), p.naiveTable))
            return false;

        int value = 0;
        p.maxHarmonics = readIntProperty (child.getProperty ("maxHarmonics"), 0, kN / 2, value) ? value : 0;
        // Informative only: regeneration recounts the copies, and a count taken over from outside
        // must never name entries this position does not hold.
        p.numWaveTableFreqs = 0;
        if (! readIntProperty (child.getProperty ("wtPos"), 0, kMaxPositions - 1, p.wtPos))
            return false;
        positions.push_back (std::move (p));
        numPositions = (int) positions.size();
    }

    for (int j = 0; j < count; ++j)
    {
        auto& p = positions[(size_t) j];
        if (p.wtPos != j)
            return false;
        // A position that never had a cycle stays one: the next save writes it without samples,
        // as it was read.
        const bool initial = p.isInitial;
        setNaiveTable (j, p.naiveTable, false, frequencyMode);
        p.isInitial = initial;
    }

    if (positions.empty() || (int) positions.size() != count)
        return false;
    for (const auto& p : positions)
    {
        int live = 0;
        for (const auto& e : p.cachedWaveTableFreqs)
        {
            if (e.isFree.load() != 0)
                continue;
            ++live;
            if (e.samples.size() != (size_t) kCycleLength)
                return false;
        }
        if (live != p.numCachedWaveTableFreqs)
            return false;
    }
    return true;
}

void CQUOXWaveTable::prepareToPlay (int samplesPerBlock)
{
    // An engine preparation sizes the bank's tables while an editor may be handing one of them in,
    // which prepares it too.
    const juce::ScopedLock lock (prepareLock);
    const int n = std::clamp (samplesPerBlock, 1, kMaxBlockSize);
    for (int i = 0; i < kNumScratchBuffers; ++i)
    {
        // The voice scratch (buffer 6) is sized by the renderer itself.
        if (i == 6)
            continue;
        auto* buffer = scratchBuffers[i];
        buffer->setSize (buffer->getNumChannels(), n, false, true, true);
    }
    for (int i = 0; i < kNumWorkArrays; ++i)
        workArrayData[i] = scratchBuffers[i]->getWritePointer (0);
    m_rampCount = 0;
    m_voiceRamps.reserve();
    m_renderCapacity.store (n, std::memory_order_release);
    reserveTransformCache();
}
