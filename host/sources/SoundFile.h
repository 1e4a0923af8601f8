#ifndef SOUND_FILE_H
#define SOUND_FILE_H

#include "sources/AudioSource.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}


struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;
class FileStream;

// A song in any format FFmpeg's libraries read, any rate and channel layout,
// converted to 16-bit stereo.
class SoundFile : public AudioSource {
public:
							SoundFile();
	virtual					~SoundFile();

	// False with a one-line reason naming the file.
			bool			Open(const char* path, std::string* error);

	virtual	int32			Read(int16* stereo, int32 frames);
	virtual	int32			SampleRate() const { return fRate; }
	virtual	std::string		Name() const { return fName; }
	virtual	std::string		Path() const { return fPath; }
	virtual	std::string		Title() const { return fTitle; }
	virtual	std::string		Artist() const { return fArtist; }
	virtual	int64			CountFrames() const { return fFrames; }
	virtual	bool			Seek(int64 frame);
	virtual	std::string		TakeProblem();


private:
							SoundFile(const SoundFile&) = delete;
			SoundFile&		operator=(const SoundFile&) = delete;

			void			_Close();
			// The steps of Open; the two that can fail say why the file
			// cannot be played.
			bool			_OpenContainer(std::string* reason);
			bool			_OpenDecoder(std::string* reason);
			void			_ReadLength(const AVStream& stream);
			void			_ReadTags(const AVStream& stream);
			// The next decoded frame into fFrame; false at the end.
			bool			_DecodeFrame();
			bool			_SendNextPacket();
			bool			_FrameStart(int64* start) const;
			bool			_SetUpConverter();
			// What is left of fFrame, from fFrameOffset on, to fPending.
			bool			_ConvertFrame();
			bool			_Append(const uint8_t** input, int32 count);
			int32			_PendingFrames() const;
			// False once nothing is left to read.
			bool			_Refill();
			void			_CheckLength();
			// The container or the last packet shows that the file stops
			// before its end.
			bool			_EndsEarly() const;
			void			_CheckContinuity();
			// At the given second, or where decoding stands.
			void			_Damaged(bool readError, double at = -1);

			std::unique_ptr<FileStream> fStream;
			AVFormatContext* fFormat;
			AVCodecContext*	fCodec;
			SwrContext*		fConverter;
			AVPacket*		fPacket;
			AVFrame*		fFrame;
			int32			fStreamIndex;
			int32			fInputRate;
			int32			fRate;
			int64			fFrames;
			// Time stamp of the first frame, where frame 0 is.
			int64			fOrigin;
			// Packets that end before this time stamp are passed over.
			int64			fSkipBefore;
			// Where the next decoded frame should start, in its own frames.
			int64			fNextStart;

			// What the converter was set up for.
			int32			fConvertedFormat;
			int32			fConvertedRate;
			AVChannelLayout	fConvertedLayout;

			// Input frames of fFrame already used.
			int32			fFrameOffset;
			bool			fHaveFrame;
			bool			fDemuxerDone;
			bool			fDecoderDone;
			bool			fFlushed;
			// Converted stereo not yet read, from frame fPendingAt to sample
			// fPendingEnd.
			std::vector<int16> fPending;
			size_t			fPendingEnd;
			int32			fPendingAt;
			// Output frames from the start of the song to the next read.
			int64			fPosition;

			bool			fDamaged;
			bool			fProblemReported;
			bool			fDurationKnown;
			// An MPEG audio stream's last packet: its start and its size.
			uint8			fLastPacket[4];
			int32			fLastPacketSize;
			std::string		fProblem;
			std::string		fName;
			std::string		fPath;
			std::string		fTitle;
			std::string		fArtist;
};

#endif
