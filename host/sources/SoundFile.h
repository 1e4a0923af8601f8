#ifndef SOUND_FILE_H
#define SOUND_FILE_H

#include "AudioSource.h"

#include <vector>

typedef struct sf_private_tag SNDFILE;

// Any file libsndfile reads, any channel count, mixed to stereo.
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
	virtual	int64			CountFrames() const { return fFrames; }
	virtual	bool			Seek(int64 frame);

	// "artist - title", or the title, or the file name without extension.
	static	std::string		NameFor(const char* path, const char* title,
								const char* artist);

private:
							SoundFile(const SoundFile&) = delete;
			SoundFile&		operator=(const SoundFile&) = delete;

			SNDFILE*		fFile;
			int32			fChannels;
			int32			fRate;
			int64			fFrames;
			std::string		fName;
			std::string		fPath;
			std::vector<float> fScratch;
};

#endif
