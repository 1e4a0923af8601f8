// Listening, measured live. A private sound server plays short tone bursts
// into its null output; the player listens to that output's monitor with
// both add-ons and a probe that notes when each buffer came and where its
// first sound is. Printed: the delay from a burst's first sample being
// played by the null output to the buffer holding it reaching the add-ons,
// and the CPU time the player used for a run of listening.
//
//   bench_listen [SECONDS]   (the CPU run's length; default 60)

#include "SoundServer.h"
#include "Spawn.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <vector>


namespace {

const int kRate = 44100;
const int kChunk = 441;				// 10 ms
const int kBurstEvery = 25;			// chunks: a burst every 250 ms
const int kBurstLength = 5;			// chunks of tone


long long
Now()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}


// Plays bursts until stopped; when each burst's first sample is played.
class Bursts {
public:
	void Start()
	{
		fThread = std::thread([this] { _Play(); });
	}

	void Stop()
	{
		fStop = true;
		if (fThread.joinable())
			fThread.join();
	}

	std::vector<long long> Onsets()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fOnsets;
	}

	std::string Error()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fError;
	}

private:
	void _Play()
	{
		pa_sample_spec sampleFormat = {PA_SAMPLE_S16NE, kRate, 2};
		pa_buffer_attr attributes;
		attributes.maxlength = (uint32_t)-1;
		attributes.tlength = kChunk * 4 * 2;
		attributes.prebuf = (uint32_t)-1;
		attributes.minreq = (uint32_t)-1;
		attributes.fragsize = (uint32_t)-1;
		int error = 0;
		pa_simple* stream = pa_simple_new(NULL, "orphix figures",
			PA_STREAM_PLAYBACK, NULL, "bursts", &sampleFormat, NULL,
			&attributes, &error);
		if (stream == NULL) {
			std::lock_guard<std::mutex> guard(fLock);
			fError = pa_strerror(error);
			return;
		}
		std::vector<short> chunk((size_t)kChunk * 2);
		long long written = 0;
		for (long long n = 0; !fStop; n++) {
			int phase = (int)(n % kBurstEvery);
			for (int i = 0; i < kChunk; i++) {
				short value = phase < kBurstLength ? (short)(12000
					* std::sin(2 * M_PI * 1000 * (double)(written + i) / kRate))
					: 0;
				chunk[i * 2] = chunk[i * 2 + 1] = value;
			}
			if (pa_simple_write(stream, chunk.data(), chunk.size() * 2,
					&error) < 0) {
				break;
			}
			written += kChunk;
			if (phase != 0)
				continue;
			pa_usec_t latency = pa_simple_get_latency(stream, &error);
			// A burst's first sound is its chunk's second frame (the sine
			// starts at zero); it plays this long before the last written.
			long long before = (long long)(kChunk - 2) * 1000000 / kRate;
			std::lock_guard<std::mutex> guard(fLock);
			fOnsets.push_back(Now() + (long long)latency - before);
		}
		pa_simple_free(stream);
	}

	std::thread fThread;
	std::atomic<bool> fStop{false};
	std::mutex fLock;
	std::vector<long long> fOnsets;
	std::string fError;
};


struct Delivery {
	long long at;
	int first;
};


std::vector<Delivery>
ReadProbe(const std::string& path)
{
	std::vector<Delivery> deliveries;
	std::ifstream file(path);
	std::string line;
	while (std::getline(file, line)) {
		size_t at = line.find(" at ");
		size_t first = line.find(" first ");
		if (line.rfind("filter ", 0) != 0 || at == std::string::npos
			|| first == std::string::npos) {
			continue;
		}
		deliveries.push_back(Delivery{atoll(line.c_str() + at + 4),
			atoi(line.c_str() + first + 7)});
	}
	return deliveries;
}


double
Percentile(std::vector<long long> values, double share)
{
	std::sort(values.begin(), values.end());
	size_t index = std::min(values.size() - 1,
		(size_t)std::floor(share * (values.size() - 1) + 0.5));
	return values[index] / 1000.0;
}


std::vector<std::string>
PlayerArguments(const std::string& folder, double seconds)
{
	return {ORPHIX_PROGRAM, "--headless", "--listen", "--settings",
		folder + "/settings", "--seconds", std::to_string(seconds), "--add-on",
		ADDON_DIR "/Flitscope", "--add-on", ADDON_DIR "/Traywave"};
}

}	// namespace


int
main(int argc, char** argv)
{
	double cpuSeconds = argc > 1 ? atof(argv[1]) : 60;
	if (cpuSeconds <= 0) {
		fprintf(stderr, "usage: bench_listen [SECONDS]\n");
		return 2;
	}
	SoundServer sound;
	if (!sound.IsRunning()) {
		fprintf(stderr, "bench_listen: pulseaudio did not start\n");
		return 1;
	}
	std::map<std::string, std::string> environment = sound.Environment();
	for (const auto& [name, value] : environment)
		setenv(name.c_str(), value.c_str(), 1);
	char pattern[] = "/tmp/orphix-listen-bench-XXXXXX";
	if (mkdtemp(pattern) == NULL)
		return 1;
	std::string folder = pattern;
	environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + folder + "/no-bus";
	environment["DISPLAY"] = "";
	environment["WAYLAND_DISPLAY"] = "";

	Bursts bursts;
	bursts.Start();

	// The delay, with the probe noting every buffer.
	std::map<std::string, std::string> probed = environment;
	probed["HOST_PROBE_LOG"] = folder + "/probe.log";
	probed["HOST_PROBE_CLOCK"] = "1";
	std::vector<std::string> arguments = PlayerArguments(folder, 12);
	arguments.insert(arguments.end(), {"--add-on", PROBE_ADD_ON});
	int status = WaitFor(Spawn(arguments, probed));

	std::vector<long long> onsets = bursts.Onsets();
	std::vector<Delivery> deliveries = ReadProbe(folder + "/probe.log");
	std::vector<long long> delays;
	for (size_t i = 1; i < deliveries.size(); i++) {
		if (deliveries[i].first < 0 || deliveries[i - 1].first >= 0)
			continue;
		// The burst that was playing last before its buffer came.
		long long at = deliveries[i].at;
		auto later = std::upper_bound(onsets.begin(), onsets.end(), at);
		if (later == onsets.begin())
			continue;
		long long delay = at - *(later - 1);
		if (delay < 200000)
			delays.push_back(delay);
	}
	if (status != 0 || delays.empty()) {
		fprintf(stderr,
			"bench_listen: no delays measured (player status %d, "
			"%zu buffers, %zu bursts%s%s)\n",
			status, deliveries.size(), onsets.size(),
			bursts.Error().empty() ? "" : ": ", bursts.Error().c_str());
		bursts.Stop();
		return 1;
	}
	printf("delay from the null output to the add-ons, 1024-frame buffers: "
		   "%zu bursts, median %.1f ms, 95th percentile %.1f ms, max %.1f ms\n",
		delays.size(), Percentile(delays, 0.5), Percentile(delays, 0.95),
		Percentile(delays, 1.0));
	fflush(stdout);

	// The CPU time, with both add-ons and nothing else.
	pid_t player = Spawn(PlayerArguments(folder, cpuSeconds), environment);
	int waitStatus = 0;
	rusage usage = {};
	long long started = Now();
	wait4(player, &waitStatus, 0, &usage);
	double wall = (Now() - started) / 1e6;
	bursts.Stop();
	double user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
	double system = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
	printf("CPU for %.0f s of listening with Flitscope and Traywave "
		   "(%.1f s wall): user %.2f s, system %.2f s: %.2f s per minute\n",
		cpuSeconds, wall, user, system, (user + system) * 60 / cpuSeconds);

	std::error_code ignored;
	std::filesystem::remove_all(folder, ignored);
	return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0 ? 0 : 1;
}
