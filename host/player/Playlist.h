#ifndef PLAYLIST_H
#define PLAYLIST_H

#include <SupportDefs.h>

#include <set>
#include <sys/types.h>
#include <string>
#include <vector>

// The songs to play, in order. What the user
// names may be a file, a folder (its audio files, sub-folders included,
// in natural order) or a .m3u, .m3u8 or .pls playlist.
class Playlist {
public:
	// Appends what path names. Each problem (a path that is not there, an
	// unreadable playlist, an entry that is missing) is added to problems
	// as one line, once for the life of the playlist. Returns the number
	// of songs appended.
			int32			Add(const std::string& path,
								std::vector<std::string>* problems);

			int32			CountSongs() const
								{ return (int32)fSongs.size(); }
	const	std::string&	SongAt(int32 index) const { return fSongs[index]; }

	// "2 x" before "10 x"; letter case ignored.
	static	bool			NaturalLess(const std::string& a,
								const std::string& b);
	static	bool			IsAudioFile(const std::string& path);
	static	bool			IsPlaylistFile(const std::string& path);

private:
	struct FileIdentity {
		dev_t			device;
		ino_t			node;

		bool			operator==(const FileIdentity&) const = default;
	};

	// The folders and playlists being walked, from the one named down.
	class Walking {
	public:
							Walking(std::vector<FileIdentity>* walking,
								const std::string& path);
							~Walking();
			bool			Loops() const { return fLoops; }

	private:
							Walking(const Walking&) = delete;
			Walking&		operator=(const Walking&) = delete;

			std::vector<FileIdentity>* fWalking;
			bool			fLoops;
			bool			fPushed;
	};

			int32			_Add(const std::string& path, int32 depth,
								std::vector<std::string>* problems);
			int32			_AddFolder(const std::string& path, int32 depth,
								std::vector<std::string>* problems);
			int32			_AddPlaylist(const std::string& path, int32 depth,
								std::vector<std::string>* problems);
			void			_Report(const std::string& key,
								const std::string& problem,
								std::vector<std::string>* problems);

			std::vector<std::string> fSongs;
			std::set<std::string> fReported;
			std::vector<FileIdentity> fWalking;
};

#endif
