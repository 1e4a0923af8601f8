/*
 * Builds the whole WAV file in memory and writes it in one go. Each chunk's content is gathered in
 * a Bytes first, because its size has to be written ahead of it.
 */
#include "WavWriter.h"

#include <cstdio>


namespace {

class Bytes {
public:
	// Takes exactly 4 bytes, the length of a chunk name, so text must not be shorter.
	void Text(const char* text) { fBytes.append(text, 4); }
	void U16(uint32 value) { Put(value, 2); }
	void U32(uint32 value) { Put(value, 4); }
	void Append(const std::string& more) { fBytes += more; }
	const std::string& Data() const { return fBytes; }

private:
	void Put(uint32 value, int count)
	{
		// Lowest byte first, as RIFF wants: U16 of 0x1234 gives 34 12.
		for (int i = 0; i < count; i++)
			fBytes += (char)((value >> (8 * i)) & 0xff);
	}

	std::string fBytes;
};


void
InfoText(Bytes& list, const char* id, const char* text)
{
	std::string value(text);
	value += '\0';
	// Keeps the next entry on an even offset: "ab" with its terminator is 3 bytes and becomes 4,
	// while "abc" is 4 already. The size written below counts both the terminator and this filler.
	if (value.size() % 2 != 0)
		value += '\0';
	list.Text(id);
	list.U32((uint32)value.size());
	list.Append(value);
}

}	// namespace


bool
WriteWav(const std::string& path, int32 rate, int32 channels,
	const std::vector<int16>& samples, const char* title, const char* artist)
{
	Bytes info;
	if (title != NULL || artist != NULL) {
		Bytes entries;
		entries.Text("INFO");
		if (title != NULL)
			InfoText(entries, "INAM", title);
		if (artist != NULL)
			InfoText(entries, "IART", artist);
		info.Text("LIST");
		info.U32((uint32)entries.Data().size());
		info.Append(entries.Data());
	}

	Bytes data;
	for (int16 sample : samples)
		data.U16((uint16)sample);

	Bytes file;
	file.Text("RIFF");
	// What follows this field: 4 for WAVE, 24 for the format chunk with its header, the info, and
	// 8 for the data header before the samples. Two samples without info give 4 + 24 + 0 + 8 + 4 =
	// 40.
	file.U32((uint32)(4 + 24 + info.Data().size() + 8 + data.Data().size()));
	file.Text("WAVE");
	file.Text("fmt ");
	file.U32(16);
	file.U16(1);
	file.U16((uint32)channels);
	file.U32((uint32)rate);
	// Bytes per second, at 2 bytes a sample: 44100 Hz in stereo gives 176400.
	file.U32((uint32)(rate * channels * 2));
	file.U16((uint32)(channels * 2));
	file.U16(16);
	file.Append(info.Data());
	file.Text("data");
	file.U32((uint32)data.Data().size());
	file.Append(data.Data());

	FILE* out = fopen(path.c_str(), "wb");
	if (out == NULL)
		return false;
	bool written = fwrite(file.Data().data(), 1, file.Data().size(), out)
		== file.Data().size();
	// fclose stands first so that the file is closed even after a short write; its result matters
	// too, since buffered bytes may fail only then.
	return fclose(out) == 0 && written;
}
