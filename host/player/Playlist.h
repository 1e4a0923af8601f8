#ifndef PLAYLIST_H
#define PLAYLIST_H

#include <SupportDefs.h>

#include <chrono>
#include <functional>
#include <set>
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

// The songs to play, in order. What the user
// names may be a file, a folder (its audio files, sub-folders included,
// in natural order) or a .m3u, .m3u8 or .pls playlist.
class Playlist {
public:
	// What one Add may cost: playlists naming each other, or links between
	// folders, can multiply a few bytes into millions of songs.
	struct Limits {
			int32			songs = 100000;		// in the whole playlist
			int64			entries = 1000000;	// folder entries and lines read
			std::chrono::milliseconds time{10000};
			// Problems shown for each argument and playlist file; the
			// rest are counted.
			int32			problemsShown = 5;
	};

			void			SetLimits(const Limits& limits)
								{ fLimits = limits; }
	// Asked as the walk goes on: true ends it at once, silently.
			void			SetStopCheck(std::function<bool()> stopping)
								{ fStopping = std::move(stopping); }

	// Appends what the paths name, in order. Each problem (a path that is
	// not there, an unreadable playlist, an entry that is missing, the
	// walk cut at a limit) is added to problems as one line, once for the
	// life of the playlist; names in them are escaped. Returns the number
	// of songs appended.
			int32			Add(const std::vector<std::string>& paths,
								std::vector<std::string>* problems);
			int32			Add(const std::string& path,
								std::vector<std::string>* problems)
								{ return Add(std::vector<std::string>{path},
									problems); }

			int32			CountSongs() const
								{ return (int32)fSongs.size(); }
	const	std::string&	SongAt(int32 index) const { return fSongs[index]; }
			void			RemoveSong(int32 index)
								{ fSongs.erase(fSongs.begin() + index); }
	// A new playlist: its problems are told again.
			void			Clear()
							{
								fSongs.clear();
								fReported.clear();
							}
	// As Add, but what the paths name goes in before index (at the end
	// when index is past it).
			int32			Insert(int32 index,
								const std::vector<std::string>& paths,
								std::vector<std::string>* problems);
	// The song at from goes to to; those between move up or down by one.
			void			MoveSong(int32 from, int32 to);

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

	// Where problems are told: each argument and each playlist shows its
	// first few, then how many more.
	class Telling {
	public:
							Telling(Playlist* playlist,
								const std::string& path, bool quiet);
							~Telling();

	private:
		friend class Playlist;
							Telling(const Telling&) = delete;
			Telling&		operator=(const Telling&) = delete;

			Playlist*		fPlaylist;
			Telling*		fOuter;
			std::string		fPath;
			int32			fShown;
			int64			fMore;
			bool			fQuiet;
	};

			// False once the walk is to end: a limit reached (said once,
			// for the argument being walked) or a stop asked for.
			bool			_GoesOn();
			bool			_CountEntry();
			void			_Cut(const std::string& limit);
			int32			_AddSong(const std::string& path);
			int32			_AddEntry(const std::string& playlist,
								const std::string& folder, int32 line,
								std::string_view entry, int32 depth);
			int32			_Add(const std::string& path, int32 depth);
			int32			_AddFolder(const std::string& path,
								int32 depth);
			int32			_AddPlaylist(const std::string& path,
								int32 depth);
			// Once for the life of the playlist, by key.
			void			_Report(const std::string& key,
								const std::string& problem);

			std::vector<std::string> fSongs;
			std::set<std::string> fReported;
			std::vector<FileIdentity> fWalking;
			Limits			fLimits;
			std::function<bool()> fStopping;

			// The walk of one Add.
			int64			fEntriesRead = 0;
			std::chrono::steady_clock::time_point fDeadline;
			bool			fEnded = false;
			std::string		fArgument;
			std::vector<std::string>* fProblems = NULL;
			Telling*		fTelling = NULL;
};

#endif
