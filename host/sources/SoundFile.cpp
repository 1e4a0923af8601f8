#include "SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>


SoundFile::SoundFile()
	:
	fFile(NULL),
	fChannels(0),
	fRate(0),
	fFrames(0)
{
}


SoundFile::~SoundFile()
{
	if (fFile != NULL)
		sf_close(fFile);
}


static bool
HasText(const char* text)
{
	if (text == NULL)
		return false;
	for (; *text != '\0'; text++) {
		if (!isspace((unsigned char)*text))
			return true;
	}
	return false;
}


std::string
SoundFile::NameFor(const char* path, const char* title, const char* artist)
{
	if (HasText(title)) {
		if (HasText(artist))
			return std::string(artist) + " - " + title;
		return title;
	}
	std::string leaf = path != NULL ? path : "";
	size_t slash = leaf.find_last_of('/');
	if (slash != std::string::npos)
		leaf.erase(0, slash + 1);
	size_t dot = leaf.find_last_of('.');
	// A leading dot is part of the name, not an extension.
	if (dot != std::string::npos && dot > 0)
		leaf.erase(dot);
	return leaf;
}


bool
SoundFile::Open(const char* path, std::string* error)
{
	SF_INFO info;
	memset(&info, 0, sizeof(info));
	SNDFILE* file = sf_open(path, SFM_READ, &info);
	if (file == NULL) {
		*error = std::string(path) + ": cannot play: " + sf_strerror(NULL);
		return false;
	}
	if (info.channels < 1 || info.samplerate < 1000
		|| info.samplerate > 1000000) {
		sf_close(file);
		*error = std::string(path) + ": cannot play: unsupported "
			+ std::to_string(info.channels) + " channels at "
			+ std::to_string(info.samplerate) + " Hz";
		return false;
	}
	// Normalised floats, so that every sample format reads the same.
	sf_command(file, SFC_SET_NORM_FLOAT, NULL, SF_TRUE);

	if (fFile != NULL)
		sf_close(fFile);
	fFile = file;
	fChannels = info.channels;
	fRate = info.samplerate;
	fFrames = info.frames;
	fPath = path;
	fName = NameFor(path, sf_get_string(file, SF_STR_TITLE),
		sf_get_string(file, SF_STR_ARTIST));
	return true;
}


static inline int16
ToSample(float value)
{
	float scaled = std::round(value * 32767.0f);
	if (!(scaled > -32768.0f))
		return scaled != scaled ? 0 : -32768;
	if (scaled > 32767.0f)
		return 32767;
	return (int16)scaled;
}


int32
SoundFile::Read(int16* stereo, int32 frames)
{
	if (fFile == NULL || frames <= 0)
		return 0;
	fScratch.resize((size_t)frames * fChannels);
	sf_count_t got = sf_readf_float(fFile, fScratch.data(), frames);
	if (got < 0)
		return -1;
	if (got == 0 && sf_error(fFile) != SF_ERR_NO_ERROR)
		return -1;

	for (sf_count_t i = 0; i < got; i++) {
		const float* in = &fScratch[(size_t)i * fChannels];
		float left, right;
		if (fChannels == 1) {
			left = right = in[0];
		} else if (fChannels == 2) {
			left = in[0];
			right = in[1];
		} else {
			// Even channels to the left, odd ones to the right.
			left = right = 0;
			for (int32 c = 0; c < fChannels; c += 2)
				left += in[c];
			for (int32 c = 1; c < fChannels; c += 2)
				right += in[c];
			left /= (fChannels + 1) / 2;
			right /= fChannels / 2;
		}
		stereo[2 * i] = ToSample(left);
		stereo[2 * i + 1] = ToSample(right);
	}
	return (int32)got;
}


bool
SoundFile::Seek(int64 frame)
{
	if (fFile == NULL || frame < 0)
		return false;
	return sf_seek(fFile, std::min<int64>(frame, fFrames), SEEK_SET) >= 0;
}
