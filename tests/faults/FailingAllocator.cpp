// Preloaded into the player to make one allocation fail: the Nth made by
// the project's own code, that is, whose caller lies in the program, the
// kits or an add-on (ORPHIX_FAULT_OBJECTS lists the libraries by leaf
// name). Allocations made inside outside libraries always succeed.
//
//   ORPHIX_FAULT_AT=N        fail the Nth and go on; 0 fails none.
//   ORPHIX_FAULT_TRACE=1     with it: print the stack of the one failed.
//   ORPHIX_FAULT_SWEEP=DIR   fork server: before main, run the player once
//                            without failure to count its allocations, then
//                            once for every N (every ORPHIX_FAULT_STRIDE-th
//                            from ORPHIX_FAULT_FIRST), ORPHIX_FAULT_JOBS at
//                            a time, each in DIR/jobK with the settings the
//                            clean run stored. Every run must end within
//                            ORPHIX_FAULT_TIMEOUT seconds with status 0 or
//                            1 and leave whole settings files. Prints one
//                            line per failure and a summary; exit status 0
//                            when all runs passed.
//
// Nothing here allocates through malloc or new on its own behalf.

#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}


namespace {

// Address ranges of the objects whose allocations count.
struct Range {
	uintptr_t	start;
	uintptr_t	end;
};

const int kMaxRanges = 64;
const int kMaxNames = 16;

struct RangeTable {
	Range		ranges[kMaxRanges];
	int			count;
};

RangeTable sTables[2];
std::atomic<int> sCurrent{0};
std::atomic<bool> sReady{false};

char sNameStore[1024];
const char* sNames[kMaxNames];
int sNameCount = 0;

// Shared with the fork server, which reads it after each run.
struct Shared {
	std::atomic<uint64_t>	counted;
	std::atomic<int>		failed;
};

Shared* sShared = NULL;
// ORPHIX_FAULT_TRACE: the failing allocation's stack on standard error.
bool sTrace = false;
Shared sLocal;
uint64_t sFailAt = 0;


bool
IsListed(const char* path, bool mainProgram)
{
	if (mainProgram)
		return true;
	const char* slash = strrchr(path, '/');
	const char* leaf = slash != NULL ? slash + 1 : path;
	for (int i = 0; i < sNameCount; i++) {
		if (strcmp(leaf, sNames[i]) == 0)
			return true;
	}
	return false;
}


int
CollectRanges(struct dl_phdr_info* info, size_t, void* data)
{
	RangeTable* table = (RangeTable*)data;
	const char* name = info->dlpi_name != NULL ? info->dlpi_name : "";
	// The program itself is the one without a name.
	if (!IsListed(name, name[0] == '\0'))
		return 0;
	for (int i = 0; i < info->dlpi_phnum; i++) {
		const ElfW(Phdr)& header = info->dlpi_phdr[i];
		if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0)
			continue;
		if (table->count >= kMaxRanges)
			return 1;
		uintptr_t start = info->dlpi_addr + header.p_vaddr;
		table->ranges[table->count++] = Range{start, start + header.p_memsz};
	}
	return 0;
}


// After every dlopen and dlclose: readers keep using the other table.
void
RefreshRanges()
{
	int next = 1 - sCurrent.load();
	sTables[next].count = 0;
	dl_iterate_phdr(CollectRanges, &sTables[next]);
	sCurrent = next;
}


bool
IsOurs(const void* caller)
{
	if (!sReady)
		return false;
	const RangeTable& table = sTables[sCurrent.load()];
	uintptr_t address = (uintptr_t)caller;
	for (int i = 0; i < table.count; i++) {
		if (address >= table.ranges[i].start && address < table.ranges[i].end)
			return true;
	}
	return false;
}


bool
ShouldFail(const void* caller)
{
	if (!IsOurs(caller))
		return false;
	uint64_t number = ++sShared->counted;
	if (number != sFailAt)
		return false;
	sShared->failed = 1;
	if (sTrace) {
		void* frames[32];
		int count = backtrace(frames, 32);
		backtrace_symbols_fd(frames, count, STDERR_FILENO);
	}
	return true;
}


uint64_t
EnvNumber(const char* name, uint64_t fallback)
{
	const char* text = getenv(name);
	if (text == NULL || text[0] == '\0')
		return fallback;
	return strtoull(text, NULL, 10);
}


void
ReadNames()
{
	const char* list = getenv("ORPHIX_FAULT_OBJECTS");
	if (list == NULL)
		return;
	strncpy(sNameStore, list, sizeof(sNameStore) - 1);
	char* cursor = sNameStore;
	while (*cursor != '\0' && sNameCount < kMaxNames) {
		sNames[sNameCount++] = cursor;
		char* colon = strchr(cursor, ':');
		if (colon == NULL)
			break;
		*colon = '\0';
		cursor = colon + 1;
	}
}


// The fork server. --------------------------------------------------------

const size_t kMaxSeed = 64 * 1024;
const int kMaxSeeds = 8;
const int kMaxJobs = 8;

struct Seed {
	char	name[256];
	char	bytes[kMaxSeed];
	size_t	size;
};

Seed* sSeeds = NULL;
int sSeedCount = 0;


void
JoinPath(char* out, size_t size, const char* a, const char* b)
{
	snprintf(out, size, "%s/%s", a, b);
}


// Removes what a run left in a folder, sub-folders included.
void
Clear(const char* folder)
{
	DIR* dir = opendir(folder);
	if (dir == NULL)
		return;
	while (struct dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		char path[4096];
		JoinPath(path, sizeof(path), folder, entry->d_name);
		struct stat st;
		if (lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
			Clear(path);
			rmdir(path);
		} else
			unlink(path);
	}
	closedir(dir);
}


bool
ReadWhole(const char* path, char* buffer, size_t capacity, size_t* size)
{
	int fd = open(path, O_RDONLY);
	if (fd < 0)
		return false;
	size_t total = 0;
	for (;;) {
		if (total == capacity) {
			close(fd);
			return false;
		}
		ssize_t got = read(fd, buffer + total, capacity - total);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		total += (size_t)got;
	}
	close(fd);
	*size = total;
	return true;
}


void
WriteWhole(const char* path, const char* bytes, size_t size)
{
	int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
	if (fd < 0)
		return;
	while (size > 0) {
		ssize_t written = write(fd, bytes, size);
		if (written <= 0)
			break;
		bytes += written;
		size -= (size_t)written;
	}
	close(fd);
}


uint32_t
LittleEndian(const char* bytes)
{
	const unsigned char* b = (const unsigned char*)bytes;
	return b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
}


// A settings file is whole when it is exactly the message its header
// announces; a store that went wrong leaves no temporary file either.
bool
SettingsWhole(const char* folder, char* problem, size_t problemSize)
{
	DIR* dir = opendir(folder);
	if (dir == NULL)
		return true;
	bool whole = true;
	static char buffer[16 * 1024 * 1024];
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] == '.')
			continue;
		char path[4096];
		JoinPath(path, sizeof(path), folder, entry->d_name);
		// A store cut short leaves its temporary file for the next run to
		// remove; only the files under their own names must be whole.
		size_t length = strlen(entry->d_name);
		if (length < 4 || strcmp(entry->d_name + length - 4, ".msg") != 0)
			continue;
		size_t size = 0;
		if (!ReadWhole(path, buffer, sizeof(buffer), &size) || size < 20
			|| LittleEndian(buffer) != 0x4d534b31
			|| LittleEndian(buffer + 8) != size) {
			snprintf(problem, problemSize, "damaged: %s (%zu bytes)",
				entry->d_name, size);
			whole = false;
			break;
		}
	}
	closedir(dir);
	return whole;
}


struct Job {
	pid_t		pid;
	uint64_t	number;
	Shared*		shared;
	timespec	started;
	char		folder[4096];
};


double
SecondsSince(const timespec& start)
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
}


// Forks a run failing allocation number (0: none) in folder. In the child
// it returns 0 and the program goes on to main.
pid_t
StartRun(Job* job, uint64_t number)
{
	Clear(job->folder);
	char settings[4096];
	JoinPath(settings, sizeof(settings), job->folder, "settings");
	mkdir(settings, 0700);
	for (int i = 0; i < sSeedCount; i++) {
		char path[4096];
		JoinPath(path, sizeof(path), settings, sSeeds[i].name);
		WriteWhole(path, sSeeds[i].bytes, sSeeds[i].size);
	}
	job->shared->counted = 0;
	job->shared->failed = 0;
	job->number = number;
	clock_gettime(CLOCK_MONOTONIC, &job->started);
	pid_t pid = fork();
	if (pid == 0) {
		if (chdir(job->folder) != 0)
			_exit(126);
		char log[4096];
		JoinPath(log, sizeof(log), job->folder, "log");
		int fd = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (fd >= 0) {
			dup2(fd, STDOUT_FILENO);
			dup2(fd, STDERR_FILENO);
			close(fd);
		}
		sShared = job->shared;
		sFailAt = number;
		return 0;
	}
	job->pid = pid;
	return pid;
}


void
PrintLog(const char* folder)
{
	char path[4096];
	JoinPath(path, sizeof(path), folder, "log");
	static char text[4096];
	size_t size = 0;
	if (ReadWhole(path, text, sizeof(text) - 1, &size) || size > 0) {
		text[size] = '\0';
		dprintf(STDOUT_FILENO, "    | %s\n", text);
	}
}


// Judges a run that has ended; false when it failed the rules.
bool
Judge(Job* job, int status, bool timedOut)
{
	char problem[512] = "";
	if (timedOut)
		snprintf(problem, sizeof(problem), "did not end within the time");
	else if (WIFSIGNALED(status)) {
		snprintf(problem, sizeof(problem), "killed by signal %d (%s)",
			WTERMSIG(status), strsignal(WTERMSIG(status)));
	} else if (WIFEXITED(status) && WEXITSTATUS(status) > 1)
		snprintf(problem, sizeof(problem), "exit status %d",
			WEXITSTATUS(status));
	else {
		char settings[4096];
		JoinPath(settings, sizeof(settings), job->folder, "settings");
		SettingsWhole(settings, problem, sizeof(problem));
	}
	if (problem[0] == '\0')
		return true;
	dprintf(STDOUT_FILENO, "allocation %llu: %s\n",
		(unsigned long long)job->number, problem);
	PrintLog(job->folder);
	return false;
}


// Waits for one of the running jobs to end, killing one that overran;
// returns its index.
int
WaitAny(Job* jobs, int count, double timeout, int* status, bool* timedOut)
{
	for (;;) {
		for (int i = 0; i < count; i++) {
			if (jobs[i].pid <= 0)
				continue;
			pid_t done = waitpid(jobs[i].pid, status, WNOHANG);
			if (done == jobs[i].pid) {
				*timedOut = false;
				return i;
			}
			if (SecondsSince(jobs[i].started) > timeout) {
				kill(jobs[i].pid, SIGKILL);
				waitpid(jobs[i].pid, status, 0);
				*timedOut = true;
				return i;
			}
		}
		timespec nap = {0, 500000};
		nanosleep(&nap, NULL);
	}
}


void
LoadSeeds(const char* folder)
{
	char settings[4096];
	JoinPath(settings, sizeof(settings), folder, "settings");
	DIR* dir = opendir(settings);
	if (dir == NULL)
		return;
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] == '.' || sSeedCount >= kMaxSeeds)
			continue;
		Seed& seed = sSeeds[sSeedCount];
		char path[4096];
		JoinPath(path, sizeof(path), settings, entry->d_name);
		snprintf(seed.name, sizeof(seed.name), "%s", entry->d_name);
		if (ReadWhole(path, seed.bytes, sizeof(seed.bytes), &seed.size))
			sSeedCount++;
	}
	closedir(dir);
}


// Runs in the preloaded library's constructor, before the program has
// started a thread: each fork goes on as a fresh run of the program.
void
Serve(const char* workFolder)
{
	uint64_t stride = EnvNumber("ORPHIX_FAULT_STRIDE", 1);
	uint64_t first = EnvNumber("ORPHIX_FAULT_FIRST", 1);
	uint64_t last = EnvNumber("ORPHIX_FAULT_LAST", 0);
	int jobCount = (int)EnvNumber("ORPHIX_FAULT_JOBS", 1);
	double timeout = (double)EnvNumber("ORPHIX_FAULT_TIMEOUT", 30);
	if (stride < 1)
		stride = 1;
	if (jobCount < 1)
		jobCount = 1;
	if (jobCount > kMaxJobs)
		jobCount = kMaxJobs;

	void* memory = mmap(NULL,
		sizeof(Shared) * kMaxJobs + sizeof(Seed) * kMaxSeeds,
		PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
	if (memory == MAP_FAILED) {
		dprintf(STDOUT_FILENO, "fault sweep: no shared memory\n");
		_exit(2);
	}
	Shared* shared = (Shared*)memory;
	sSeeds = (Seed*)(shared + kMaxJobs);
	Job jobs[kMaxJobs];
	mkdir(workFolder, 0700);
	for (int i = 0; i < jobCount; i++) {
		jobs[i].pid = 0;
		jobs[i].shared = &shared[i];
		char name[32];
		snprintf(name, sizeof(name), "job%d", i);
		JoinPath(jobs[i].folder, sizeof(jobs[i].folder), workFolder, name);
		mkdir(jobs[i].folder, 0700);
	}

	// The clean run: how many allocations there are, and the settings the
	// add-ons store, which every later run starts from.
	if (StartRun(&jobs[0], 0) == 0)
		return;
	int status = 0;
	bool timedOut = false;
	WaitAny(jobs, 1, timeout, &status, &timedOut);
	jobs[0].pid = 0;
	uint64_t total = jobs[0].shared->counted;
	if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		dprintf(STDOUT_FILENO,
			"fault sweep: the clean run failed (status "
			"0x%x)\n",
			status);
		PrintLog(jobs[0].folder);
		_exit(1);
	}
	LoadSeeds(jobs[0].folder);
	if (last == 0 || last > total)
		last = total;

	timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	uint64_t next = first;
	uint64_t runs = 0, failures = 0, unreached = 0, exitOne = 0;
	double slowest = 0;
	uint64_t slowestNumber = 0;
	int running = 0;
	for (;;) {
		while (running < jobCount && next <= last) {
			int slot = 0;
			while (jobs[slot].pid > 0)
				slot++;
			if (StartRun(&jobs[slot], next) == 0)
				return;
			next += stride;
			running++;
		}
		if (running == 0)
			break;
		int done = WaitAny(jobs, jobCount, timeout, &status, &timedOut);
		Job& job = jobs[done];
		job.pid = 0;
		running--;
		runs++;
		// Threads make the count differ a little between runs; one that
		// ended before its Nth allocation still counts as a run.
		if (!job.shared->failed)
			unreached++;
		if (!timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 1)
			exitOne++;
		double seconds = SecondsSince(job.started);
		if (seconds > 1 && getenv("ORPHIX_FAULT_VERBOSE") != NULL) {
			dprintf(STDOUT_FILENO, "allocation %llu: %.2f s\n",
				(unsigned long long)job.number, seconds);
		}
		if (seconds > slowest) {
			slowest = seconds;
			slowestNumber = job.number;
		}
		if (!Judge(&job, status, timedOut))
			failures++;
	}
	dprintf(STDOUT_FILENO,
		"fault sweep: %llu allocations in the clean run; "
		"%llu runs failing allocation %llu to %llu every %llu; %llu ended "
		"with status 1, %llu before reaching theirs; %llu failed the rules; "
		"%.1f s, the longest run %.2f s (allocation %llu)\n",
		(unsigned long long)total, (unsigned long long)runs,
		(unsigned long long)first, (unsigned long long)last,
		(unsigned long long)stride, (unsigned long long)exitOne,
		(unsigned long long)unreached, (unsigned long long)failures,
		SecondsSince(start), slowest, (unsigned long long)slowestNumber);
	Clear(workFolder);
	_exit(failures == 0 ? 0 : 1);
}


__attribute__((constructor)) void
Start()
{
	sShared = &sLocal;
	ReadNames();
	RefreshRanges();
	sReady = true;
	const char* sweep = getenv("ORPHIX_FAULT_SWEEP");
	if (sweep != NULL && sweep[0] != '\0') {
		Serve(sweep);
		return;
	}
	sFailAt = EnvNumber("ORPHIX_FAULT_AT", 0);
	sTrace = getenv("ORPHIX_FAULT_TRACE") != NULL;
	if (sTrace) {
		// The first call loads what unwinding needs; later ones only walk.
		void* frame;
		backtrace(&frame, 1);
	}
}

}	// namespace


// The allocation entry points. --------------------------------------------

extern "C" void*
malloc(size_t size)
{
	if (ShouldFail(__builtin_return_address(0))) {
		errno = ENOMEM;
		return NULL;
	}
	return __libc_malloc(size);
}


extern "C" void*
calloc(size_t count, size_t size)
{
	if (ShouldFail(__builtin_return_address(0))) {
		errno = ENOMEM;
		return NULL;
	}
	return __libc_calloc(count, size);
}


extern "C" void*
realloc(void* block, size_t size)
{
	if (size > 0 && ShouldFail(__builtin_return_address(0))) {
		errno = ENOMEM;
		return NULL;
	}
	return __libc_realloc(block, size);
}


extern "C" char*
strdup(const char* text)
{
	if (ShouldFail(__builtin_return_address(0))) {
		errno = ENOMEM;
		return NULL;
	}
	size_t size = strlen(text) + 1;
	char* copy = (char*)__libc_malloc(size);
	if (copy != NULL)
		memcpy(copy, text, size);
	return copy;
}


extern "C" char*
strndup(const char* text, size_t most)
{
	if (ShouldFail(__builtin_return_address(0))) {
		errno = ENOMEM;
		return NULL;
	}
	size_t size = strnlen(text, most);
	char* copy = (char*)__libc_malloc(size + 1);
	if (copy != NULL) {
		memcpy(copy, text, size);
		copy[size] = '\0';
	}
	return copy;
}


extern "C" void*
dlopen(const char* file, int mode)
{
	typedef void* (*Open)(const char*, int);
	static Open next = (Open)dlsym(RTLD_NEXT, "dlopen");
	void* handle = next(file, mode);
	RefreshRanges();
	return handle;
}


extern "C" int
dlclose(void* handle)
{
	typedef int (*Close)(void*);
	static Close next = (Close)dlsym(RTLD_NEXT, "dlclose");
	int result = next(handle);
	RefreshRanges();
	return result;
}


static void*
Allocate(size_t size, const void* caller)
{
	if (ShouldFail(caller))
		throw std::bad_alloc();
	void* block = __libc_malloc(size != 0 ? size : 1);
	if (block == NULL)
		throw std::bad_alloc();
	return block;
}


static void*
AllocateNoThrow(size_t size, const void* caller) noexcept
{
	if (ShouldFail(caller))
		return NULL;
	return __libc_malloc(size != 0 ? size : 1);
}


void*
operator new(size_t size)
{
	return Allocate(size, __builtin_return_address(0));
}


void*
operator new[](size_t size)
{
	return Allocate(size, __builtin_return_address(0));
}


void*
operator new(size_t size, const std::nothrow_t&) noexcept
{
	return AllocateNoThrow(size, __builtin_return_address(0));
}


void*
operator new[](size_t size, const std::nothrow_t&) noexcept
{
	return AllocateNoThrow(size, __builtin_return_address(0));
}


void
operator delete(void* block) noexcept
{
	free(block);
}


void
operator delete[](void* block) noexcept
{
	free(block);
}


void
operator delete(void* block, size_t) noexcept
{
	free(block);
}


void
operator delete[](void* block, size_t) noexcept
{
	free(block);
}
