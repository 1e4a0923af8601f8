#include "sources/SoundFile.h"

#include "shared/InputFile.h"
#include "shared/SongName.h"
#include "shared/TimeText.h"
#include "sources/EarlyEnd.h"
#include "sources/FileStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}


#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>


// Rates a sound card takes as they are; others are resampled to kOtherRate.
static const int32 kLowestRate = 8000;
static const int32 kHighestRate = 192000;
static const int32 kOtherRate = 48000;
// Errors in a row after which a file is given up on where it stands.
static const int32 kErrorsInARow = 500;
// Decoded at a time once what was decoded runs out: a player woken for
// each buffer would otherwise start the decoder cold every time, and that
// costs several times the decoding itself.
static const int32 kDecodeAhead = 4096;


static void
Silent(void*, int, const char*, va_list)
{
}


// The libraries' own log is for their developers; we say what matters.
static void
QuietLibraries()
{
	static std::once_flag once;
	std::call_once(once, [] {
		av_log_set_level(AV_LOG_QUIET);
		av_log_set_callback(Silent);
	});
}


// A container that names other files or addresses opens none of them.
static int
RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
	return AVERROR(EPERM);
}


SoundFile::SoundFile()
	:
	fFormat(NULL),
	fCodec(NULL),
	fConverter(NULL),
	fPacket(NULL),
	fFrame(NULL),
	fConvertedLayout{}
{
	_Close();
}


SoundFile::~SoundFile()
{
	_Close();
}


void
SoundFile::_Close()
{
	swr_free(&fConverter);
	av_frame_free(&fFrame);
	av_packet_free(&fPacket);
	avcodec_free_context(&fCodec);
	avformat_close_input(&fFormat);
	fStream.reset();
	av_channel_layout_uninit(&fConvertedLayout);

	fStreamIndex = -1;
	fInputRate = 0;
	fRate = 0;
	fFrames = 0;
	fOrigin = AV_NOPTS_VALUE;
	fSkipBefore = AV_NOPTS_VALUE;
	fNextStart = -1;
	fConvertedFormat = -1;
	fConvertedRate = 0;
	fFrameOffset = 0;
	fHaveFrame = false;
	fDemuxerDone = false;
	fDecoderDone = false;
	fFlushed = false;
	fPendingEnd = 0;
	fPendingAt = 0;
	fPosition = 0;
	fDamaged = false;
	fProblemReported = false;
	fDurationKnown = false;
	fLastPacketSize = 0;
	fProblem.clear();
}


static const char*
Tag(AVFormatContext* format, const AVStream& stream, const char* key)
{
	// Ogg keeps its comments on the stream, most containers on the file.
	AVDictionaryEntry* entry = av_dict_get(format->metadata, key, NULL, 0);
	if (entry == NULL || !HasText(entry->value))
		entry = av_dict_get(stream.metadata, key, NULL, 0);
	return entry != NULL ? entry->value : NULL;
}


bool
SoundFile::Open(const char* path, std::string* error)
{
	QuietLibraries();
	_Close();
	fName.clear();
	fTitle.clear();
	fArtist.clear();
	fPath = path;

	std::string reason;
	if (!_OpenContainer(&reason) || !_OpenDecoder(&reason)) {
		*error = EscapedBytes(fPath) + ": cannot play: " + reason;
		_Close();
		return false;
	}
	const AVStream& stream = *fFormat->streams[fStreamIndex];
	_ReadLength(stream);
	_ReadTags(stream);

	// What cannot give one frame is no song to the user.
	if (!_DecodeFrame() && fDamaged) {
		*error = EscapedBytes(fPath) + ": cannot play: not an audio file";
		_Close();
		return false;
	}
	if (fHaveFrame && fFrame->best_effort_timestamp != AV_NOPTS_VALUE)
		fOrigin = fFrame->best_effort_timestamp;
	return true;
}


bool
SoundFile::_OpenContainer(std::string* reason)
{
	fStream.reset(new FileStream);
	if (!fStream->Open(fPath.c_str(), reason))
		return false;

	fFormat = avformat_alloc_context();
	if (fFormat == NULL) {
		*reason = "out of memory";
		return false;
	}
	fFormat->pb = fStream->Context();
	fFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
	fFormat->io_open = RefuseOpen;
	// Plain samples are searched for coded sound hidden in them, by default
	// through 2500 packets, megabytes of a WAV file at every open; a few
	// packets show it as well.
	fFormat->max_probe_packets = 8;
	// The name only hints at the format by its extension.
	if (avformat_open_input(&fFormat, fPath.c_str(), NULL, NULL) < 0
		|| avformat_find_stream_info(fFormat, NULL) < 0) {
		*reason = "not an audio file";
		return false;
	}
	return true;
}


bool
SoundFile::_OpenDecoder(std::string* reason)
{
	fStreamIndex = av_find_best_stream(fFormat, AVMEDIA_TYPE_AUDIO, -1, -1,
		NULL, 0);
	if (fStreamIndex < 0) {
		*reason = "not an audio file";
		return false;
	}
	AVStream* stream = fFormat->streams[fStreamIndex];
	for (unsigned int i = 0; i < fFormat->nb_streams; i++) {
		if ((int)i != fStreamIndex)
			fFormat->streams[i]->discard = AVDISCARD_ALL;
	}
	const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
	if (decoder == NULL) {
		*reason = std::string("no decoder for its sound (")
			+ avcodec_get_name(stream->codecpar->codec_id) + ")";
		return false;
	}
	fCodec = avcodec_alloc_context3(decoder);
	fPacket = av_packet_alloc();
	fFrame = av_frame_alloc();
	if (fCodec == NULL || fPacket == NULL || fFrame == NULL
		|| avcodec_parameters_to_context(fCodec, stream->codecpar) < 0) {
		*reason = "out of memory";
		return false;
	}
	fCodec->pkt_timebase = stream->time_base;
	if (avcodec_open2(fCodec, decoder, NULL) < 0) {
		*reason = "damaged at 0:00";
		return false;
	}
	if (fCodec->sample_rate <= 0 || fCodec->ch_layout.nb_channels <= 0) {
		*reason = "not an audio file";
		return false;
	}
	return true;
}


void
SoundFile::_ReadLength(const AVStream& stream)
{
	fInputRate = fCodec->sample_rate;
	fRate = fInputRate >= kLowestRate && fInputRate <= kHighestRate
		? fInputRate
		: kOtherRate;

	AVRational rate = {1, fRate};
	if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
		fFrames = av_rescale_q(stream.duration, stream.time_base, rate);
	else if (fFormat->duration != AV_NOPTS_VALUE && fFormat->duration > 0)
		fFrames = av_rescale_q(fFormat->duration, AVRational{1, AV_TIME_BASE},
			rate);
	else
		fFrames = -1;
	// A length guessed from the bit rate says nothing about a cut.
	fDurationKnown = fFrames > 0
		&& fFormat->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
}


void
SoundFile::_ReadTags(const AVStream& stream)
{
	// AIFF names its artist the author.
	const char* artist = Tag(fFormat, stream, "artist");
	if (!HasText(artist))
		artist = Tag(fFormat, stream, "author");
	const char* title = Tag(fFormat, stream, "title");
	fName = SongName(fPath.c_str(), title, artist);
	fTitle = HasText(title) ? title : "";
	fArtist = HasText(artist) ? artist : "";
}


bool
SoundFile::_SetUpConverter()
{
	swr_free(&fConverter);
	// Zeroed: a copy into it first frees what it holds.
	AVChannelLayout input = {};
	if (fFrame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC
		|| av_channel_layout_check(&fFrame->ch_layout) == 0)
		av_channel_layout_default(&input, fFrame->ch_layout.nb_channels);
	else if (av_channel_layout_copy(&input, &fFrame->ch_layout) < 0)
		return false;
	AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
	int result = swr_alloc_set_opts2(&fConverter, &stereo, AV_SAMPLE_FMT_S16,
		fRate, &input, (AVSampleFormat)fFrame->format, fFrame->sample_rate, 0,
		NULL);
	if (result >= 0 && input.nb_channels == 1) {
		// A mono song is heard at its own level from both sides.
		const double both[2] = {1.0, 1.0};
		result = swr_set_matrix(fConverter, both, 1);
	}
	av_channel_layout_uninit(&input);
	if (result < 0 || swr_init(fConverter) < 0) {
		swr_free(&fConverter);
		return false;
	}
	fConvertedFormat = fFrame->format;
	fConvertedRate = fFrame->sample_rate;
	av_channel_layout_uninit(&fConvertedLayout);
	av_channel_layout_copy(&fConvertedLayout, &fFrame->ch_layout);
	return true;
}


void
SoundFile::_CheckContinuity()
{
	// Some demuxers drop a damaged stretch without a word; the time stamps
	// still show the hole.
	int64 start;
	if (!_FrameStart(&start)) {
		fNextStart = -1;
		return;
	}
	if (fNextStart >= 0 && start - fNextStart > fFrame->sample_rate / 10)
		_Damaged(false, (double)fNextStart / fFrame->sample_rate);
	fNextStart = start + fFrame->nb_samples;
}


void
SoundFile::_Damaged(bool readError, double at)
{
	fDamaged = true;
	if (fProblemReported)
		return;
	fProblemReported = true;
	if (at < 0)
		at = (double)(fPosition + _PendingFrames()) / fRate;
	// The end of a file cut in the middle of a frame does not decode; that
	// is the cut.
	bool cut = !readError && avio_tell(fFormat->pb) >= fStream->Size()
		&& _EndsEarly();
	fProblem = EscapedBytes(fPath)
		+ (readError  ? ": read error at "
				: cut ? ": cut short at "
					  : ": damaged at ")
		+ TimeText(at);
}


bool
SoundFile::_SendNextPacket()
{
	for (int32 errors = 0;;) {
		int result = av_read_frame(fFormat, fPacket);
		if (result == AVERROR_EOF
			|| (result < 0 && avio_feof(fFormat->pb)
				&& fFormat->pb->error == 0)) {
			avcodec_send_packet(fCodec, NULL);
			fDemuxerDone = true;
			return true;
		}
		if (result < 0) {
			bool readError = fFormat->pb->error < 0;
			_Damaged(readError);
			// The demuxer looks for its next packet on each call.
			if (readError || ++errors >= kErrorsInARow) {
				avcodec_send_packet(fCodec, NULL);
				fDemuxerDone = true;
				return true;
			}
			continue;
		}
		if (fPacket->stream_index != fStreamIndex
			|| (fSkipBefore != AV_NOPTS_VALUE && fPacket->pts != AV_NOPTS_VALUE
				&& fPacket->pts + fPacket->duration <= fSkipBefore)) {
			av_packet_unref(fPacket);
			continue;
		}
		fSkipBefore = AV_NOPTS_VALUE;
		fLastPacketSize = fPacket->size;
		if (fPacket->size > 0)
			memcpy(fLastPacket, fPacket->data, std::min(fPacket->size, 4));
		result = avcodec_send_packet(fCodec, fPacket);
		av_packet_unref(fPacket);
		if (result < 0 && result != AVERROR(EAGAIN))
			_Damaged(false);
		return true;
	}
}


bool
SoundFile::_DecodeFrame()
{
	fHaveFrame = false;
	if (fDecoderDone)
		return false;
	int32 errors = 0;
	for (;;) {
		int result = avcodec_receive_frame(fCodec, fFrame);
		if (result == 0) {
			if (fFrame->nb_samples <= 0 || fFrame->sample_rate <= 0)
				continue;
			fFrameOffset = 0;
			fHaveFrame = true;
			_CheckContinuity();
			return true;
		}
		if (result == AVERROR_EOF) {
			fDecoderDone = true;
			return false;
		}
		if (result != AVERROR(EAGAIN)) {
			_Damaged(false);
			if (++errors >= kErrorsInARow) {
				fDecoderDone = true;
				return false;
			}
			continue;
		}
		if (fDemuxerDone) {
			fDecoderDone = true;
			return false;
		}
		_SendNextPacket();
	}
}


bool
SoundFile::_FrameStart(int64* start) const
{
	// In input frames from the song's first one.
	int64 stamp = fFrame->best_effort_timestamp;
	if (stamp == AV_NOPTS_VALUE || fOrigin == AV_NOPTS_VALUE)
		return false;
	AVRational input = {1, fFrame->sample_rate};
	*start = av_rescale_q(stamp - fOrigin,
		fFormat->streams[fStreamIndex]->time_base, input);
	return true;
}


bool
SoundFile::_ConvertFrame()
{
	bool changed = fConverter == NULL || fFrame->format != fConvertedFormat
		|| fFrame->sample_rate != fConvertedRate
		|| av_channel_layout_compare(&fFrame->ch_layout, &fConvertedLayout)
			!= 0;
	if (changed && !_SetUpConverter())
		return false;

	int32 channels = fFrame->ch_layout.nb_channels;
	AVSampleFormat format = (AVSampleFormat)fFrame->format;
	int32 sampleBytes = av_get_bytes_per_sample(format);
	int32 count = fFrame->nb_samples - fFrameOffset;
	std::vector<const uint8_t*> planes;
	if (av_sample_fmt_is_planar(format)) {
		for (int32 c = 0; c < channels; c++) {
			planes.push_back(
				fFrame->extended_data[c] + (size_t)fFrameOffset * sampleBytes);
		}
	} else {
		planes.push_back(fFrame->extended_data[0]
			+ (size_t)fFrameOffset * sampleBytes * channels);
	}
	fHaveFrame = false;
	return _Append(planes.data(), count);
}


bool
SoundFile::_Append(const uint8_t** input, int32 count)
{
	int32 room = swr_get_out_samples(fConverter, count);
	if (room < 0)
		return false;
	std::copy(fPending.begin() + (size_t)fPendingAt * 2,
		fPending.begin() + fPendingEnd, fPending.begin());
	fPendingEnd -= (size_t)fPendingAt * 2;
	fPendingAt = 0;
	const size_t had = fPendingEnd;
	// Only ever grown: a resize down and up again would zero every sample
	// of every frame before the converter writes it.
	if (fPending.size() < had + (size_t)room * 2)
		fPending.resize(had + (size_t)room * 2);
	uint8_t* output = (uint8_t*)(fPending.data() + had);
	int got = swr_convert(fConverter, &output, room, input, count);
	fPendingEnd = had + (size_t)std::max(got, 0) * 2;
	return got >= 0;
}


int32
SoundFile::_PendingFrames() const
{
	return (int32)(fPendingEnd / 2) - fPendingAt;
}


bool
SoundFile::_Refill()
{
	if (_PendingFrames() > 0)
		return true;
	while (_PendingFrames() < kDecodeAhead) {
		if (!fHaveFrame && !_DecodeFrame()) {
			// What the resampler still holds, once.
			if (!fFlushed && fConverter != NULL) {
				fFlushed = true;
				_Append(NULL, 0);
				continue;
			}
			if (_PendingFrames() > 0)
				return true;
			_CheckLength();
			return false;
		}
		if (!_ConvertFrame()) {
			_Damaged(false);
			fHaveFrame = false;
		}
	}
	return true;
}


void
SoundFile::_CheckLength()
{
	// A file cut short ends without an error from the libraries.
	if (fDamaged || fProblemReported)
		return;
	int64 slack = fRate / 5 + fFrames / 100;
	if (_EndsEarly() || (fDurationKnown && fPosition + slack < fFrames)) {
		fProblemReported = true;
		fProblem = EscapedBytes(fPath) + ": cut short at "
			+ TimeText((double)fPosition / fRate);
	}
}


bool
SoundFile::_EndsEarly() const
{
	// The demuxers take these files' length from what is there, so a cut
	// one only looks shorter.
	const char* container = fFormat->iformat->name;
	if (strcmp(container, "wav") == 0)
		return EarlyEnd::WaveData(fStream->Descriptor());
	if (strcmp(container, "ogg") == 0)
		return EarlyEnd::OggPages(fStream->Descriptor());
	switch (fCodec->codec_id) {
		case AV_CODEC_ID_MP1:
		case AV_CODEC_ID_MP2:
		case AV_CODEC_ID_MP3:
			return EarlyEnd::MpegFrame(fLastPacket, fLastPacketSize);
		default:
			return false;
	}
}


int32
SoundFile::Read(int16* stereo, int32 frames)
{
	if (fFormat == NULL || frames <= 0)
		return 0;
	int32 done = 0;
	while (done < frames && _Refill()) {
		int32 count = std::min(frames - done, _PendingFrames());
		memcpy(stereo + (size_t)done * 2,
			fPending.data() + (size_t)fPendingAt * 2,
			(size_t)count * 2 * sizeof(int16));
		fPendingAt += count;
		done += count;
		fPosition += count;
	}
	return done;
}


std::string
SoundFile::TakeProblem()
{
	std::string problem;
	problem.swap(fProblem);
	return problem;
}


bool
SoundFile::Seek(int64 frame)
{
	if (fFormat == NULL || frame < 0)
		return false;
	if (fFrames >= 0)
		frame = std::min(frame, fFrames);
	AVStream* stream = fFormat->streams[fStreamIndex];
	int64 origin = fOrigin != AV_NOPTS_VALUE ? fOrigin : 0;
	AVRational output = {1, fRate};
	int64 target = origin + av_rescale_q(frame, output, stream->time_base);
	// Lossy codecs need some sound before the target to decode it right.
	int64 from = target;
	const AVCodecDescriptor* codec = avcodec_descriptor_get(fCodec->codec_id);
	int64 preroll = stream->codecpar->seek_preroll;
	if (codec != NULL && (codec->props & AV_CODEC_PROP_LOSSLESS) == 0)
		preroll = std::max<int64>(preroll, fInputRate / 5);
	from -= av_rescale_q(preroll, {1, fInputRate}, stream->time_base);

	// The MP3 demuxer places a seek by the bit rate, and Vorbis packets are
	// stamped differently after a seek than when read in order: read from
	// the start, passing packets over, to land exactly.
	bool guessed = strcmp(fFormat->iformat->name, "mp3") == 0
		|| fCodec->codec_id == AV_CODEC_ID_VORBIS;
	int64 seekTo = guessed || from <= origin ? INT64_MIN : from;
	if (avformat_seek_file(fFormat, fStreamIndex, INT64_MIN, seekTo, seekTo, 0)
			< 0
		&& av_seek_frame(fFormat, fStreamIndex, seekTo, AVSEEK_FLAG_BACKWARD)
			< 0)
		return false;
	fSkipBefore = guessed ? from : AV_NOPTS_VALUE;

	avcodec_flush_buffers(fCodec);
	swr_free(&fConverter);
	fPendingEnd = 0;
	fPendingAt = 0;
	fHaveFrame = false;
	fDemuxerDone = false;
	fDecoderDone = false;
	fFlushed = false;
	fNextStart = -1;
	fPosition = frame;

	// Decoded up to the target, the rest of its frame kept.
	int64 wanted = av_rescale(frame, fInputRate, fRate);
	int64 start;
	while (_DecodeFrame() && _FrameStart(&start)) {
		int64 want = av_rescale(wanted, fFrame->sample_rate, fInputRate);
		if (start + fFrame->nb_samples <= want)
			continue;
		if (start < want)
			fFrameOffset = (int32)(want - start);
		break;
	}
	return true;
}
