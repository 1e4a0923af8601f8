#include <Clock.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OutOfMemory.h>
#include <TimeSource.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <poll.h>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace BPrivate {

static const char* const kEntryField = "_clock:entry";

namespace {

struct Entry {
	BLooper*		target;
	BMessenger		messenger;
	int64			id;
	bigtime_t		rate;
	bigtime_t		next;
	uint64			posted;
	uint64			handled;
	bool			alive;
};

typedef std::shared_ptr<Entry> EntryRef;

}	// namespace

struct Clock::Impl {
	mutable std::mutex		lock;
	// The real clock's thread sleeps on this timer, not on a condition's
	// deadline, so that a pulse taken early elsewhere moves its wake-up
	// later without waking it.
	int						timer = timerfd_create(CLOCK_MONOTONIC,
								TFD_CLOEXEC | TFD_NONBLOCK);
	// Pulses handled and entries gone, for Advance; apart from the timer so
	// that the real clock's thread sleeps through every answer.
	std::condition_variable	answered;
	// Only one Advance walks time at once.
	std::mutex				advanceLock;

	// A copy of the time source's, read under this lock; both change only
	// in SetMode.
	Mode					mode = kReal;

	std::vector<EntryRef>	entries;
	int64					nextId = 1;

	bool					realRunning = false;

	bigtime_t				NowLocked() const
	{
		return TimeSource::Default().Now();
	}

	EntryRef				Find(BLooper* target) const
	{
		for (const EntryRef& entry : entries) {
			if (entry->target == target)
				return entry;
		}
		return EntryRef();
	}

	bigtime_t				Earliest() const
	{
		bigtime_t earliest = entries.front()->next;
		for (const EntryRef& entry : entries) {
			if (entry->next < earliest)
				earliest = entry->next;
		}
		return earliest;
	}

	// The real clock's thread wakes in delay microseconds; at once for 0.
	void					WakeIn(bigtime_t delay)
	{
		struct itimerspec when = {};
		// A zero value would disarm it.
		const bigtime_t nanoseconds = delay > 0 ? delay * 1000 : 1;
		when.it_value.tv_sec = nanoseconds / 1000000000;
		when.it_value.tv_nsec = nanoseconds % 1000000000;
		timerfd_settime(timer, 0, &when, NULL);
	}

	void					RealLoop();
	void					StartRealThread(std::unique_lock<std::mutex>& held);
};

static void
post_pulse(const EntryRef& entry, BMessenger& messenger)
{
	BMessage pulse(B_PULSE);
	pulse.AddInt64(kEntryField, entry->id);
	// An idle window is pulsed on this thread; one that is busy gets it
	// queued behind what it has to do.
	status_t status = messenger._DispatchHere(&pulse);
	if (status == B_WOULD_BLOCK)
		status = messenger.SendMessage(&pulse);
	if (status != B_OK) {
		// Gone or not running: nobody will answer this one.
		Clock& clock = Clock::Default();
		clock._PulseHandled(&pulse);
	}
}


void
Clock::Impl::StartRealThread(std::unique_lock<std::mutex>&)
{
	if (realRunning || mode != kReal || entries.empty())
		return;
	realRunning = true;
	// Detached: it leaves on its own once nothing is registered, touching
	// nothing after it has released the lock.
	std::thread(&Impl::RealLoop, this).detach();
}


void
Clock::Impl::RealLoop()
{
	std::unique_lock<std::mutex> held(lock);
	while (mode == kReal && !entries.empty()) {
		bigtime_t now = NowLocked();
		bigtime_t earliest = Earliest();
		if (earliest > now) {
			WakeIn(earliest - now);
			held.unlock();
			struct pollfd wait = {timer, POLLIN, 0};
			// Without a timer, poll only waits out the delay.
			poll(&wait, 1,
				timer >= 0 ? -1 : (int)((earliest - now + 999) / 1000));
			uint64 expired;
			(void)!read(timer, &expired, sizeof(expired));
			held.lock();
			continue;
		}
		std::vector<std::pair<EntryRef, BMessenger>> due;
		// A failed allocation costs pulses, never this thread.
		try {
			for (const EntryRef& entry : entries) {
				if (entry->next > now)
					continue;
				// A window still busy with its last pulse skips this one,
				// as pulses never pile up in a queue.
				if (entry->handled >= entry->posted) {
					due.emplace_back(entry, entry->messenger);
					entry->posted++;
				}
				entry->next += entry->rate;
				if (entry->next <= now)
					entry->next = now + entry->rate;
			}
		} catch (const std::bad_alloc&) {
			BPrivate::ReportOutOfMemory();
		}
		held.unlock();
		for (auto& item : due) {
			try {
				post_pulse(item.first, item.second);
			} catch (const std::bad_alloc&) {
				BPrivate::ReportOutOfMemory();
			}
		}
		held.lock();
	}
	realRunning = false;
}


Clock&
Clock::Default()
{
	// Never destroyed: windows may unregister during static destruction.
	static Clock* clock = new Clock;
	return *clock;
}


Clock::Clock()
	:
	fImpl(new Impl)
{
}


void
Clock::SetMode(Mode mode)
{
	std::unique_lock<std::mutex> held(fImpl->lock);
	if (fImpl->mode == mode)
		return;
	fImpl->mode = mode;
	TimeSource::Default().SetVirtual(mode == kVirtual);
	fImpl->WakeIn(0);
	if (mode == kReal)
		fImpl->StartRealThread(held);
}


Clock::Mode
Clock::GetMode() const
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	return fImpl->mode;
}


bigtime_t
Clock::Now() const
{
	return TimeSource::Default().Now();
}


void
Clock::Advance(bigtime_t delta)
{
	if (delta <= 0)
		return;
	std::lock_guard<std::mutex> advancing(fImpl->advanceLock);
	std::unique_lock<std::mutex> held(fImpl->lock);
	if (fImpl->mode != kVirtual)
		return;
	TimeSource& time = TimeSource::Default();
	const bigtime_t end = time.Now() + delta;
	while (true) {
		bigtime_t dueTime = end + 1;
		for (const EntryRef& entry : fImpl->entries) {
			if (entry->next < dueTime)
				dueTime = entry->next;
		}
		if (dueTime > end) {
			time.SetVirtualNow(end);
			break;
		}
		if (dueTime > time.Now())
			time.SetVirtualNow(dueTime);

		std::vector<std::pair<EntryRef, uint64>> waits;
		std::vector<std::pair<EntryRef, BMessenger>> due;
		for (const EntryRef& entry : fImpl->entries) {
			if (entry->next > dueTime)
				continue;
			entry->next += entry->rate;
			entry->posted++;
			waits.emplace_back(entry, entry->posted);
			due.emplace_back(entry, entry->messenger);
		}
		held.unlock();
		for (auto& item : due)
			post_pulse(item.first, item.second);
		held.lock();
		fImpl->answered.wait(held, [&waits] {
			for (auto& wait : waits) {
				if (wait.first->alive && wait.first->handled < wait.second)
					return false;
			}
			return true;
		});
		if (fImpl->mode != kVirtual)
			break;
	}
}


void
Clock::_Register(BLooper* target, bigtime_t rate)
{
	if (target == NULL)
		return;
	if (rate <= 0) {
		_Unregister(target);
		return;
	}
	BMessenger messenger(NULL, target);
	std::unique_lock<std::mutex> held(fImpl->lock);
	EntryRef entry = fImpl->Find(target);
	if (!entry) {
		entry = std::make_shared<Entry>();
		entry->target = target;
		entry->id = fImpl->nextId++;
		entry->posted = entry->handled = 0;
		entry->alive = true;
		fImpl->entries.push_back(entry);
	}
	entry->messenger = messenger;
	entry->rate = rate;
	entry->next = fImpl->NowLocked() + rate;
	fImpl->WakeIn(0);
	fImpl->StartRealThread(held);
}


void
Clock::_Unregister(BLooper* target)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	auto& entries = fImpl->entries;
	for (auto it = entries.begin(); it != entries.end(); ++it) {
		if ((*it)->target == target) {
			(*it)->alive = false;
			entries.erase(it);
			break;
		}
	}
	fImpl->WakeIn(0);
	fImpl->answered.notify_all();
}


bool
Clock::_TakeDuePulse(BLooper* target)
{
	std::lock_guard<std::mutex> held(fImpl->lock);
	if (fImpl->mode != kReal)
		return false;
	EntryRef entry = fImpl->Find(target);
	// One the clock has posted is still to come: never two.
	if (!entry || entry->handled < entry->posted)
		return false;
	const bigtime_t now = fImpl->NowLocked();
	const bigtime_t early = std::min<bigtime_t>(entry->rate / 4, 25000);
	if (now < entry->next - early)
		return false;
	// Kept on its grid, so that pulses come as often as before on average.
	entry->next += entry->rate;
	if (entry->next <= now)
		entry->next = now + entry->rate;
	fImpl->WakeIn(fImpl->Earliest() - now);
	return true;
}


void
Clock::_PulseHandled(const BMessage* pulse)
{
	int64 id;
	if (pulse == NULL || pulse->FindInt64(kEntryField, &id) != B_OK)
		return;
	std::lock_guard<std::mutex> held(fImpl->lock);
	for (const EntryRef& entry : fImpl->entries) {
		if (entry->id == id) {
			entry->handled++;
			break;
		}
	}
	fImpl->answered.notify_all();
}

}	// namespace BPrivate
