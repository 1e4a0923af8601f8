// The floor a player's cost is measured against: a program that does the
// same work as plainly as it can be done. It decodes the file with
// libavcodec to 16-bit stereo at the file's rate, runs one 1024-point
// transform per buffer of 1024 frames, draws two 34x16 boxes of bars from
// it and puts both on the X display with one flush, one buffer each
// 1024 / rate seconds by the wall clock, as a player would. --headless does
// the same work with neither the display nor the pacing.
//
// bench_floor [--headless] [--seconds S] FILE

#include <fftw3.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}


#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

const int kFrames = 1024;
const int kBoxWidth = 34;
const int kBoxHeight = 16;

const char* kUsage = "usage: bench_floor [--headless] [--seconds S] FILE\n";


// Returns the exit status 2 so that main can pass it straight on; a file or display that does not
// open gives 1. The format must hold exactly one %s.
int
UsageError(const char* format, const char* what)
{
	fprintf(stderr, "bench_floor: ");
	fprintf(stderr, format, what);
	fputs("\n", stderr);
	fputs(kUsage, stderr);
	return 2;
}


// Decoded 16-bit stereo, in buffers of kFrames.
class Decoder {
public:
	// Each of these calls accepts a pointer that is still NULL, so this also cleans up after an
	// Open that failed half-way.
	~Decoder()
	{
		swr_free(&fConverter);
		av_frame_free(&fFrame);
		av_packet_free(&fPacket);
		avcodec_free_context(&fCodec);
		avformat_close_input(&fFormat);
	}

	bool Open(const char* path, std::string* error)
	{
		if (avformat_open_input(&fFormat, path, NULL, NULL) < 0
			|| avformat_find_stream_info(fFormat, NULL) < 0) {
			*error = std::string(path) + ": cannot be read as a sound file";
			return false;
		}
		const AVCodec* decoder = NULL;
		fStream = av_find_best_stream(fFormat, AVMEDIA_TYPE_AUDIO, -1, -1,
			&decoder, 0);
		if (fStream < 0 || decoder == NULL) {
			*error = std::string(path) + ": no sound to decode";
			return false;
		}
		fCodec = avcodec_alloc_context3(decoder);
		fPacket = av_packet_alloc();
		fFrame = av_frame_alloc();
		if (fCodec == NULL || fPacket == NULL || fFrame == NULL
			|| avcodec_parameters_to_context(fCodec,
				   fFormat->streams[fStream]->codecpar)
				< 0
			|| avcodec_open2(fCodec, decoder, NULL) < 0) {
			*error = std::string(path) + ": the decoder does not open";
			return false;
		}
		fRate = fCodec->sample_rate;
		if (fRate <= 0) {
			*error = std::string(path) + ": no sample rate";
			return false;
		}
		// The rate is the same on both sides, so only the sample format and the channels change.
		// The output is interleaved, which is why _Convert passes a single output plane.
		AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
		if (swr_alloc_set_opts2(&fConverter, &stereo, AV_SAMPLE_FMT_S16, fRate,
				&fCodec->ch_layout, fCodec->sample_fmt, fRate, 0, NULL)
				< 0
			|| swr_init(fConverter) < 0) {
			*error = std::string(path) + ": cannot convert its samples";
			return false;
		}
		return true;
	}

	int Rate() const { return fRate; }

	// Fills one buffer; false at the end (a short last buffer is dropped).
	bool Read(int16_t* buffer)
	{
		// The size counts samples, two to a frame. A decoded frame of 1152 stereo samples adds
		// 2304 values; one buffer takes 2048 and the other 256 wait for the next call.
		while ((int)fPending.size() < kFrames * 2) {
			if (!_Decode())
				return false;
		}
		std::copy(fPending.begin(), fPending.begin() + kFrames * 2, buffer);
		fPending.erase(fPending.begin(), fPending.begin() + kFrames * 2);
		return true;
	}

private:
	// Adds one decoded frame to fPending. The decoder is asked before the file is read, as one
	// packet may hold several frames; EAGAIN means that it wants another packet, and any other
	// error, the end included, stops the reading.
	bool _Decode()
	{
		for (;;) {
			int result = avcodec_receive_frame(fCodec, fFrame);
			if (result == 0) {
				_Convert();
				return true;
			}
			if (result != AVERROR(EAGAIN))
				return false;
			if (av_read_frame(fFormat, fPacket) < 0) {
				// A NULL packet tells the decoder that no more input comes. It then hands out the
				// frames it held back and after them reports the end instead of EAGAIN, which ends
				// this loop.
				avcodec_send_packet(fCodec, NULL);
				continue;
			}
			if (fPacket->stream_index == fStream)
				avcodec_send_packet(fCodec, fPacket);
			av_packet_unref(fPacket);
		}
	}

	void _Convert()
	{
		// This is an upper bound, so fPending grows by that much and is then cut back to what was
		// really written; a failed conversion adds nothing.
		int room = swr_get_out_samples(fConverter, fFrame->nb_samples);
		size_t had = fPending.size();
		fPending.resize(had + (size_t)room * 2);
		uint8_t* out = (uint8_t*)(fPending.data() + had);
		int got = swr_convert(fConverter, &out, room,
			(const uint8_t**)fFrame->extended_data, fFrame->nb_samples);
		fPending.resize(had + (size_t)std::max(got, 0) * 2);
	}

	AVFormatContext* fFormat = NULL;
	AVCodecContext* fCodec = NULL;
	AVPacket* fPacket = NULL;
	AVFrame* fFrame = NULL;
	SwrContext* fConverter = NULL;
	int fStream = -1;
	int fRate = 0;
	// Interleaved left and right samples, decoded but not yet handed out.
	std::vector<int16_t> fPending;
};


// One Hann-windowed 1024-point transform per buffer, read as 34 bars of
// 0 to 16 pixels.
class Bars {
public:
	Bars()
		:
		fInput(fftwf_alloc_real(kFrames)),
		fOutput(fftwf_alloc_complex(kFrames / 2 + 1)),
		fPlan(fftwf_plan_dft_r2c_1d(kFrames, fInput, fOutput, FFTW_ESTIMATE)),
		fWindow(kFrames)
	{
		for (int i = 0; i < kFrames; i++)
			fWindow[i] = 0.5f - 0.5f * cosf(2 * (float)M_PI * i / kFrames);
	}

	~Bars()
	{
		fftwf_destroy_plan(fPlan);
		fftwf_free(fInput);
		fftwf_free(fOutput);
	}

	void Compute(const int16_t* samples, int heights[kBoxWidth])
	{
		// Dividing the sum of both channels by 65536 gives their mean in the range -1 to 1: two
		// samples of -32768 give -1.
		for (int i = 0; i < kFrames; i++)
			fInput[i] = (samples[2 * i] + samples[2 * i + 1]) / 65536.0f
				* fWindow[i];
		fftwf_execute(fPlan);
		// Bars widen toward the high bins, as the ear hears them.
		int bin = 1;
		for (int bar = 0; bar < kBoxWidth; bar++) {
			// The last bar takes 33 / 3 = 11 bins, and all the widths add up to 184. The bars thus
			// cover bins 1 to 184, bin 0 (the constant offset) is left out, and the limit of 512
			// is not reached.
			int width = bar < 5 ? 2 : bar / 3;
			float peak = 0;
			for (int i = 0; i < width && bin < kFrames / 2; i++, bin++) {
				float power = fOutput[bin][0] * fOutput[bin][0]
					+ fOutput[bin][1] * fOutput[bin][1];
				peak = std::max(peak, power);
			}
			// A full-scale sine centred on a bin peaks at 1024 / 4 = 256 after the window, so its
			// power times 16 / 1024² is 1, or 0 dB. The 1e-12 keeps silence off the logarithm of
			// zero: it reads -120 dB.
			float decibels = 10 * log10f(peak * 16.0f / (kFrames * kFrames)
				+ 1e-12f);
			// One pixel for every 5 dB above -80: 0 dB fills all 16, -42 dB gives 7.6, cut to 7,
			// and silence gives -8, clamped to 0.
			heights[bar] = std::clamp((int)((decibels + 80) / 5), 0, kBoxHeight);
		}
	}

private:
	float* fInput;
	fftwf_complex* fOutput;
	fftwf_plan fPlan;
	std::vector<float> fWindow;
};


// Row 0 is the top, so a bar of height 3 lights rows 13 to 15. The colour depends on the row
// alone, from pure red at the top to red 75, green 180 at the bottom.
void
DrawBox(const int heights[kBoxWidth], uint32_t* pixels)
{
	for (int y = 0; y < kBoxHeight; y++) {
		const uint32_t lit = 0xff000000u | (uint32_t)(255 - y * 12) << 16
			| (uint32_t)(y * 12) << 8;
		for (int x = 0; x < kBoxWidth; x++)
			pixels[y * kBoxWidth + x] = kBoxHeight - y <= heights[x]
				? lit
				: 0xff101010u;
	}
}


// The main window and the tip, each with a box; one flush for both.
class XBoxes {
public:
	bool Open(std::string* error)
	{
		fDisplay = XOpenDisplay(NULL);
		if (fDisplay == NULL) {
			*error = "cannot open the X display";
			return false;
		}
		const int screen = DefaultScreen(fDisplay);
		fWindows[0] = XCreateSimpleWindow(fDisplay,
			RootWindow(fDisplay, screen), 20, 20, 360, 80, 0, 0, 0);
		fWindows[1] = XCreateSimpleWindow(fDisplay,
			RootWindow(fDisplay, screen), 420, 20, kBoxWidth, kBoxHeight, 0, 0,
			0);
		for (::Window window : fWindows)
			XMapWindow(fDisplay, window);
		fGc = XCreateGC(fDisplay, fWindows[0], 0, NULL);
		for (int i = 0; i < 2; i++) {
			// The images point into fPixels rather than copy it, so what is drawn through Pixels()
			// goes out with the next Put. The vectors must therefore keep their storage while the
			// images exist.
			fImages[i] = XCreateImage(fDisplay, DefaultVisual(fDisplay, screen),
				DefaultDepth(fDisplay, screen), ZPixmap, 0,
				(char*)fPixels[i].data(), kBoxWidth, kBoxHeight, 32, 0);
		}
		XSync(fDisplay, False);
		return true;
	}

	~XBoxes()
	{
		// True when Open was never called, as with --headless, or found no display.
		if (fDisplay == NULL)
			return;
		for (XImage* image : fImages) {
			// The pixels are ours.
			image->data = NULL;
			XDestroyImage(image);
		}
		XFreeGC(fDisplay, fGc);
		XCloseDisplay(fDisplay);
	}

	uint32_t* Pixels(int box) { return fPixels[box].data(); }

	void Put()
	{
		for (int i = 0; i < 2; i++)
			XPutImage(fDisplay, fWindows[i], fGc, fImages[i], 0, 0, 0, 0,
				kBoxWidth, kBoxHeight);
		XFlush(fDisplay);
	}

private:
	::Display* fDisplay = NULL;
	::Window fWindows[2] = {};
	GC fGc = NULL;
	XImage* fImages[2] = {};
	std::vector<uint32_t> fPixels[2] = {
		std::vector<uint32_t>(kBoxWidth * kBoxHeight),
		std::vector<uint32_t>(kBoxWidth * kBoxHeight)};
};


// Keeps tv_nsec below a full second, as clock_nanosleep requires: 990000000 + 23219954 becomes one
// second more and 13219954. The loop carries several seconds when a very low rate makes a buffer
// that long.
void
AddNanoseconds(struct timespec* when, long nanoseconds)
{
	when->tv_nsec += nanoseconds;
	while (when->tv_nsec >= 1000000000L) {
		when->tv_nsec -= 1000000000L;
		when->tv_sec++;
	}
}

}	// namespace


int
main(int argc, char** argv)
{
	bool headless = false;
	double seconds = -1;
	const char* path = NULL;
	for (int i = 1; i < argc; i++) {
		const char* arg = argv[i];
		if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
			fputs(kUsage, stdout);
			return 0;
		}
		if (strcmp(arg, "--headless") == 0)
			headless = true;
		else if (strcmp(arg, "--seconds") == 0) {
			if (i + 1 == argc)
				return UsageError("option %s needs a value", arg);
			char* end = NULL;
			errno = 0;
			seconds = strtod(argv[++i], &end);
			// Written as a negated range so that "nan", which strtod accepts, is refused too.
			if (errno != 0 || end == argv[i] || *end != '\0'
				|| !(seconds >= 0 && seconds <= 1e7))
				return UsageError("bad number of seconds '%s'", argv[i]);
		} else if (arg[0] == '-' && arg[1] != '\0')
			return UsageError("unknown option %s", arg);
		else if (path != NULL)
			return UsageError("one file at most, not also %s", arg);
		else
			path = arg;
	}
	if (path == NULL)
		return UsageError("%s", "no file to play");

	// As quiet as the player: a decoder's warnings are no figure.
	av_log_set_level(AV_LOG_QUIET);
	std::string error;
	Decoder decoder;
	if (!decoder.Open(path, &error)) {
		fprintf(stderr, "bench_floor: %s\n", error.c_str());
		return 1;
	}
	XBoxes screen;
	if (!headless && !screen.Open(&error)) {
		fprintf(stderr, "bench_floor: %s\n", error.c_str());
		return 1;
	}
	std::vector<uint32_t> pixels[2] = {std::vector<uint32_t>(
										   kBoxWidth * kBoxHeight),
		std::vector<uint32_t>(kBoxWidth * kBoxHeight)};
	Bars bars;
	std::vector<int16_t> buffer(kFrames * 2);
	int heights[kBoxWidth];
	// At 44100 Hz this is 23219954 ns; the fraction dropped is less than a nanosecond per buffer.
	const long bufferNanoseconds = (long)(1e9 * kFrames / decoder.Rate());
	// -1 plays to the end of the file. Otherwise only whole buffers count: 10 s at 44100 Hz is
	// 430.66, so 430.
	const long buffers = seconds < 0
		? -1
		: (long)(seconds * decoder.Rate() / kFrames);
	struct timespec next;
	clock_gettime(CLOCK_MONOTONIC, &next);
	for (long i = 0; buffers < 0 || i < buffers; i++) {
		if (!decoder.Read(buffer.data()))
			break;
		bars.Compute(buffer.data(), heights);
		for (int box = 0; box < 2; box++)
			DrawBox(heights,
				headless ? pixels[box].data() : screen.Pixels(box));
		if (headless)
			continue;
		// The deadline moves on by a fixed step from the last deadline, not from now, so the time
		// spent on decoding and drawing does not add up as drift. After a late buffer the sleep
		// returns at once until the loop has caught up.
		AddNanoseconds(&next, bufferNanoseconds);
		clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
		screen.Put();
	}
	return 0;
}
