#ifndef MPRIS_NAMES_H
#define MPRIS_NAMES_H

// Where a media player is on the session bus, for the player this program
// offers and for the players it watches.
namespace Mpris {

inline constexpr const char* kNamePrefix = "org.mpris.MediaPlayer2.";
inline constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
inline constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
inline constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

}	// namespace Mpris

#endif
