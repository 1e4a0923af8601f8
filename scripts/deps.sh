# Sourced by ./run and ./test: makes sure the Debian packages the build needs are there.
ORPHIX_PACKAGES="build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libsdl2-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libfftw3-dev \
libpng-dev libgif-dev libx11-dev libx11-xcb-dev \
libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libpulse-dev libglib2.0-dev"

orphix_missing_packages() {
	local missing="" p
	for p in $ORPHIX_PACKAGES "$@"; do
		dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
	done
	printf '%s' "$missing"
}

orphix_install_deps() {
	local missing
	missing=$(orphix_missing_packages "$@")
	[ -z "$missing" ] && return 0
	if [ "$(id -u)" -eq 0 ]; then
		apt-get update -qq >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
			${ORPHIX_NO_RECOMMENDS:+--no-install-recommends} $missing >/dev/null \
			|| { echo "error: could not install:$missing" >&2; return 1; }
	else
		echo "error: missing packages; install them with:" >&2
		echo "  sudo apt-get install -y$missing" >&2
		return 1
	fi
}

orphix_jobs() {
	nproc 2>/dev/null || echo 2
}
