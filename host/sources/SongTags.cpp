/*
 * Reads a song's album, album artist, track number and cover with libavformat, decoding no sound.
 * Read opens the file as a FileStream, gives that to the demuxer as its input, looks the tags up
 * through Tag, and copies what it finds into *tags before the container is closed.
 */
#include "sources/SongTags.h"

#include "shared/SongName.h"
#include "sources/FileStream.h"

extern "C" {
#include <libavformat/avformat.h>
}


#include <cstdlib>

namespace {

// Larger than any cover worth showing; a damaged size is not believed.
const int kMostCoverBytes = 16 * 1024 * 1024;


// Stands in for io_open, so a container that refers to other files or addresses gets EPERM instead
// of their contents.
int
RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
	return AVERROR(EPERM);
}


const char*
Tag(AVFormatContext* format, const char* key)
{
	// Ogg keeps its comments on the stream, most containers on the file.
	AVDictionaryEntry* entry = av_dict_get(format->metadata, key, NULL, 0);
	// An empty value counts as missing, so the search goes on through the audio streams until one
	// has text.
	for (unsigned int i = 0;
		 (entry == NULL || !HasText(entry->value)) && i < format->nb_streams;
		 i++) {
		if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
			entry = av_dict_get(format->streams[i]->metadata, key, NULL, 0);
	}
	// Points into the container's own dictionaries: to be copied before avformat_close_input.
	return entry != NULL && HasText(entry->value) ? entry->value : NULL;
}


// "3", "3/12" or "03": the number before any slash; 0 for anything else.
int32
TrackNumber(const char* text)
{
	if (text == NULL)
		return 0;
	char* end = NULL;
	// Base 10, so "03" is 3. "3/12" stops at the slash and gives 3; "A4" has no leading digits and
	// gives 0; a number too big for a long comes back as LONG_MAX and fails the range check.
	long number = strtol(text, &end, 10);
	if (end == text || (*end != '\0' && *end != '/') || number <= 0
		|| number > 100000) {
		return 0;
	}
	return (int32)number;
}

}	// namespace


bool
SongTags::Read(const std::string& path, SongTags* tags)
{
	*tags = SongTags();
	av_log_set_level(AV_LOG_QUIET);
	FileStream stream;
	std::string reason;
	if (!stream.Open(path.c_str(), &reason))
		return false;
	// avformat_open_input frees this itself when it fails, so only the successful path closes it.
	AVFormatContext* format = avformat_alloc_context();
	if (format == NULL)
		return false;
	format->pb = stream.Context();
	format->flags |= AVFMT_FLAG_CUSTOM_IO;
	format->io_open = RefuseOpen;
	// The header holds the tags and the cover: no need to look for streams.
	if (avformat_open_input(&format, path.c_str(), NULL, NULL) < 0)
		return false;
	if (const char* album = Tag(format, "album"))
		tags->album = album;
	const char* albumArtist = Tag(format, "album_artist");
	if (albumArtist == NULL)
		albumArtist = Tag(format, "albumartist");
	if (albumArtist != NULL)
		tags->albumArtist = albumArtist;
	tags->trackNumber = TrackNumber(Tag(format, "track"));
	if (tags->trackNumber == 0)
		tags->trackNumber = TrackNumber(Tag(format, "tracknumber"));
	for (unsigned int i = 0; i < format->nb_streams; i++) {
		AVStream* picture = format->streams[i];
		if ((picture->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0
			|| picture->attached_pic.size <= 0
			|| picture->attached_pic.size > kMostCoverBytes) {
			continue;
		}
		AVCodecID codec = picture->codecpar->codec_id;
		const char* type = codec == AV_CODEC_ID_MJPEG ? "jpg"
			: codec == AV_CODEC_ID_PNG                ? "png"
													  : NULL;
		if (type == NULL)
			continue;
		const uint8* data = picture->attached_pic.data;
		tags->cover.assign(data, data + picture->attached_pic.size);
		tags->coverType = type;
		break;
	}
	avformat_close_input(&format);
	return true;
}
