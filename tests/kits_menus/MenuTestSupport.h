#ifndef MENU_TEST_SUPPORT_H
#define MENU_TEST_SUPPORT_H

#include <Handler.h>
#include <Message.h>
#include <Window.h>

#include <mutex>
#include <vector>

// Keeps a copy of every message it is handed, for the test thread to read.
class MessageLog {
public:
	void Add(const BMessage* message)
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fMessages.push_back(*message);
	}

	std::vector<BMessage> Messages() const
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fMessages;
	}

private:
	mutable std::mutex fMutex;
	std::vector<BMessage> fMessages;
};

// Messages with codes of the tests' own land in the log.
class LoggingWindow : public BWindow {
public:
	LoggingWindow(BRect frame, MessageLog* log)
		:
		BWindow(frame, "test", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0),
		fLog(log)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if ((message->what >> 24) == 't')
			fLog->Add(message);
		else
			BWindow::MessageReceived(message);
	}

private:
	MessageLog* fLog;
};

class LoggingHandler : public BHandler {
public:
	LoggingHandler(MessageLog* log) : BHandler("logger"), fLog(log) {}

	void MessageReceived(BMessage* message) override
	{
		if ((message->what >> 24) == 't')
			fLog->Add(message);
		else
			BHandler::MessageReceived(message);
	}

private:
	MessageLog* fLog;
};

#endif
