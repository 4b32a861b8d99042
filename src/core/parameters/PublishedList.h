#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tarnwick
{

/** A list that the audio thread reads without a lock while other threads change it.

    A change copies the list, edits the copy and publishes it whole, so a reader sees the old list or the new
    one, never a half-changed one. Old lists are freed by a later change once no reader can still hold them;
    a reader never frees anything and never waits.

    Threads: reading from any thread; changes from threads that may wait (message and load threads), serialised
    by a lock that readers never take.
*/
template <typename Item>
class PublishedList
{
    struct Frame
    {
        const void* list;
        const Frame* outer;
    };

public:
    using Items = std::vector<Item>;

    PublishedList() = default;

    ~PublishedList() { delete current.load(); }

    /** Holds one published version of the list for as long as it lives. Keep it on the stack. */
    class Reader
    {
    public:
        explicit Reader (const PublishedList& listToRead) : list (listToRead), frame { &listToRead, innermost }
        {
            list.readers.fetch_add (1);
            innermost = &frame;
            items = list.current.load();
        }

        ~Reader()
        {
            innermost = frame.outer;
            list.readers.fetch_sub (1);
        }

        const Items& operator*() const noexcept { return *items; }
        const Items* operator->() const noexcept { return items; }

        Reader (const Reader&) = delete;
        Reader& operator= (const Reader&) = delete;

    private:
        const PublishedList& list;
        Frame frame;
        const Items* items = nullptr;
    };

    /** Copies the list, lets `edit` change the copy, then publishes it. Allocates: not for the audio thread. */
    template <typename Edit>
    void change (Edit&& edit)
    {
        const juce::ScopedLock sl (writeLock);
        auto next = std::make_unique<Items> (*current.load());
        edit (*next);
        retired.emplace_back (current.exchange (next.release()));
        freeRetiredWhenUnread();
    }

    /** Waits until no other thread is reading; reads further out on the calling thread are not waited for.
        After a change that dropped an item, this tells that no reader still uses the dropped item.
    */
    void waitForOtherReaders()
    {
        const int own = readsOnThisThread();

        while (readers.load() > own)
            std::this_thread::yield();

        const juce::ScopedLock sl (writeLock);
        freeRetiredWhenUnread();
    }

    /** A copy of the present list. */
    Items copy() const
    {
        const Reader reader (*this);
        return *reader;
    }

private:
    int readsOnThisThread() const
    {
        int count = 0;

        for (auto* f = innermost; f != nullptr; f = f->outer)
            if (f->list == this)
                ++count;

        return count;
    }

    void freeRetiredWhenUnread()
    {
        // A reader counts itself before it loads the list, so with no reader counted after the exchange
        // every later reader finds the new list.
        if (readers.load() == 0)
            retired.clear();
    }

    static inline thread_local const Frame* innermost = nullptr;

    std::atomic<Items*> current { new Items() };
    mutable std::atomic<int> readers { 0 };
    juce::CriticalSection writeLock;
    std::vector<std::unique_ptr<Items>> retired;

    JUCE_DECLARE_NON_COPYABLE (PublishedList)
};

} // namespace tarnwick
