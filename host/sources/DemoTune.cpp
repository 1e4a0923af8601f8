#include "sources/DemoTune.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace {

const double kTempo = 120;				// beats per minute
const double kBeat = 60.0 / kTempo;
const int32 kBars = 10;					// of four beats: 20 seconds
const double kTwoPi = 2 * M_PI;

// A minor, F, C, G: root (bass) and chord tones, as MIDI notes.
const int32 kRoots[4] = {45, 41, 48, 43};
const int32 kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64},
	{55, 59, 62}};
const int32 kMelody[16] = {69, 72, 76, 72, 69, 72, 77, 76, 72, 76, 79, 76, 74,
	71, 67, 71};


// Each note's frequency, worked out once rather than per sample.
struct NoteFrequencies {
	double value[128];

	NoteFrequencies()
	{
		for (int32 note = 0; note < 128; note++)
			value[note] = 440.0 * std::pow(2.0, (note - 69) / 12.0);
	}
};


double
Frequency(int32 note)
{
	static const NoteFrequencies frequencies;
	return frequencies.value[note & 127];
}


// A soft saw: harmonics 1/n, as many as stay below 20 kHz, read from
// tables made once, since summing sines per sample is slow.
const int32 kMaxHarmonics = 24;
const int32 kTableSize = 2048;

struct SawTables {
	std::vector<float> table[kMaxHarmonics + 1];

	SawTables()
	{
		// Each table is the one before plus its harmonic, summed in the
		// same order as harmonic by harmonic.
		std::vector<double> sums(kTableSize + 1, 0.0);
		for (int32 count = 1; count <= kMaxHarmonics; count++) {
			table[count].resize(kTableSize + 1);
			for (int32 i = 0; i <= kTableSize; i++) {
				sums[i] += std::sin(kTwoPi * i * count / kTableSize) / count;
				table[count][i] = (float)(sums[i] * 0.6);
			}
		}
	}

	double Saw(double frequency, double t, int32 harmonics) const
	{
		int32 limit = (int32)(20000 / frequency);
		int32 count = std::max<int32>(1, std::min(harmonics, limit));
		double phase = frequency * t;
		double position = (phase - std::floor(phase)) * kTableSize;
		int32 index = (int32)position;
		double fraction = position - index;
		const std::vector<float>& values = table[count];
		return values[index] + (values[index + 1] - values[index]) * fraction;
	}
};

const SawTables&
Saws()
{
	static const SawTables tables;
	return tables;
}


// Whole buffers of the default size, so the last one is a full one.
const int64 kFrames = (int64)(int32)(kBars * 4 * kBeat * DemoTune::kRate) / 1024
	* 1024;
const int32 kFade = DemoTune::kRate / 200;
// The loudest of the tune's left and right values before scaling (its
// test checks that the scaled peak sits just below full scale): scaled to
// leave a little headroom.
const float kPeak = 0x1.748e08p+0f;
const float kGain = 0.89f / kPeak;

}	// namespace


DemoTune::DemoTune()
	:
	fFrames(kFrames),
	fPosition(0)
{
}


double
DemoTune::_NextNoise(State& state)
{
	state.noise ^= state.noise << 13;
	state.noise ^= state.noise >> 17;
	state.noise ^= state.noise << 5;
	return state.noise / 2147483648.0 - 1.0;
}


void
DemoTune::_Frame(int64 frame, int64 frames, State& state, float* leftOut,
	float* rightOut)
{
	const SawTables& saws = Saws();
	const int32 i = (int32)frame;
	double t = (double)i / kRate;
	double beats = t / kBeat;
	int32 beat = (int32)beats;
	int32 bar = beat / 4;
	int32 chord = bar % 4;
	double inBeat = (beats - beat) * kBeat;			// seconds
	double eighth = std::fmod(beats * 2, 1.0) * kBeat / 2;
	int32 eighthIndex = (int32)(beats * 2);

	// Bass: eighth notes on the root, octave up on the off-beats.
	int32 bassNote = kRoots[chord] - 12 + (eighthIndex % 2 ? 12 : 0);
	// Bass and melody share their pluck.
	const double pluck = std::exp(-eighth * 6);
	double bass = saws.Saw(Frequency(bassNote), t, 6) * pluck * 0.30;

	// Chords: a pad with a slow attack, renewed every bar.
	double inBar = std::fmod(beats, 4.0) * kBeat;
	double padEnvelope = std::min(1.0, inBar * 8)
		* (0.7 + 0.3 * std::exp(-inBar * 2));
	double pad = 0;
	for (int32 k = 0; k < 3; k++) {
		double f = Frequency(kChords[chord][k]);
		pad += saws.Saw(f * (1 + 0.002 * k), t, 16);
	}
	pad *= padEnvelope * 0.07;

	// Melody: eighth notes, plucked.
	int32 melodyNote = kMelody[eighthIndex % 16] + 12 * (bar % 2);
	double melody = saws.Saw(Frequency(melodyNote), t, 24) * pluck * 0.14;

	// Kick on 1 and 3, snare on 2 and 4.
	double kick = 0, snare = 0;
	if (beat % 2 == 0) {
		double phase = 50 * inBeat + 100 * (1 - std::exp(-inBeat * 25)) / 25;
		kick = std::sin(kTwoPi * phase) * std::exp(-inBeat * 9) * 0.55;
	}
	double n = _NextNoise(state);
	if (beat % 2 == 1) {
		snare = (n * 0.8 + std::sin(kTwoPi * 190 * inBeat) * 0.4)
			* std::exp(-inBeat * 14) * 0.35;
	}

	// Hi-hat on every eighth, open on the off-beats: high-passed noise.
	double high = n - state.lastNoise;
	state.lastNoise = n;
	state.hat = high - 0.5 * state.hat;
	double hatDecay = eighthIndex % 2 ? 10 : 28;
	double hat = state.hat * std::exp(-eighth * hatDecay) * 0.16;
	// A quiet bed of air so that the top bars never go dark.
	state.shimmer = 0.6 * state.shimmer + 0.4 * high;
	double shimmer = high * 0.018 + n * 0.012 + state.shimmer * 0.004;

	// The sweep: up over each two bars, from 80 Hz to 14 kHz.
	double sweepSpan = 8 * kBeat;
	double sweepPos = std::fmod(t, sweepSpan) / sweepSpan;
	double sweepPhase = 80 * sweepSpan * (std::pow(175.0, sweepPos) - 1)
		/ std::log(175.0);
	double sweep = std::sin(kTwoPi * sweepPhase) * 0.06;

	double centre = bass + kick + snare + sweep;
	double pan = std::sin(kTwoPi * t / 5);
	float left = (float)(centre + pad * (1 - 0.3 * pan)
		+ melody * (1 + 0.3 * pan) + hat * 0.9 + shimmer);
	float right = (float)(centre + pad * (1 + 0.3 * pan)
		+ melody * (1 - 0.3 * pan) + hat * 1.1 + shimmer);

	// Fade the ends.
	if (i < kFade) {
		float gain = (float)i / kFade;
		left *= gain;
		right *= gain;
	}
	if (frame >= frames - kFade) {
		float gain = (float)(frames - 1 - frame) / kFade;
		left *= gain;
		right *= gain;
	}
	*leftOut = left;
	*rightOut = right;
}


int32
DemoTune::Read(int16* stereo, int32 frames)
{
	int64 count = std::min<int64>(fFrames - fPosition, frames > 0 ? frames : 0);
	for (int64 i = 0; i < count; i++) {
		float left, right;
		_Frame(fPosition + i, fFrames, fState, &left, &right);
		stereo[2 * i] = (int16)std::lround(left * kGain * 32767);
		stereo[2 * i + 1] = (int16)std::lround(right * kGain * 32767);
	}
	fPosition += count;
	return (int32)count;
}


bool
DemoTune::Seek(int64 frame)
{
	if (frame < 0)
		return false;
	frame = std::min(frame, fFrames);
	// The noise and its filters carry on from the start: run them there.
	if (frame < fPosition) {
		fState = State();
		fPosition = 0;
	}
	for (; fPosition < frame; fPosition++) {
		double n = _NextNoise(fState);
		double high = n - fState.lastNoise;
		fState.lastNoise = n;
		fState.hat = high - 0.5 * fState.hat;
		fState.shimmer = 0.6 * fState.shimmer + 0.4 * high;
	}
	return true;
}
