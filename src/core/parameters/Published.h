#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tarnwick
{

/** A value that the audio thread reads without a lock while other threads change it.

    A change copies the value, edits the copy and publishes it whole, so a reader sees the old value or the
    new one, never a half-changed one. Old values are freed by a later change once no reader can still hold
    them; a reader never frees anything, never allocates and never waits.

    Threads: reading from any thread; changes from threads that may wait (message and load threads), serialised
    by a lock that readers never take.
*/
template <typename Value>
class Published
{
    struct Frame
    {
        const void* published;
        const Frame* outer;
    };

public:
    Published() : Published (Value {}) {}
    explicit Published (Value initial) : current (new Value (std::move (initial))) {}

    ~Published() { delete current.load(); }

    /** Holds one published version for as long as it lives. Keep it on the stack. */
    class Reader
    {
    public:
        explicit Reader (const Published& toRead) : published (toRead), frame { &toRead, innermost }
        {
            published.readers.fetch_add (1);
            innermost = &frame;
            value = published.current.load();
        }

        ~Reader()
        {
            innermost = frame.outer;
            published.readers.fetch_sub (1);
        }

        const Value& operator*() const noexcept { return *value; }
        const Value* operator->() const noexcept { return value; }

        Reader (const Reader&) = delete;
        Reader& operator= (const Reader&) = delete;

    private:
        const Published& published;
        Frame frame;
        const Value* value = nullptr;
    };

    /** Copies the value, lets `edit` change the copy, then publishes it. Allocates: not for the audio thread. */
    template <typename Edit>
    void change (Edit&& edit)
    {
        const juce::ScopedLock sl (writeLock);
        auto next = std::make_unique<Value> (*current.load());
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

    /** A copy of the present value. */
    Value copy() const
    {
        const Reader reader (*this);
        return *reader;
    }

private:
    int readsOnThisThread() const
    {
        int count = 0;

        for (auto* f = innermost; f != nullptr; f = f->outer)
            if (f->published == this)
                ++count;

        return count;
    }

    void freeRetiredWhenUnread()
    {
        // A reader counts itself before it loads the value, so with no reader counted after the exchange
        // every later reader finds the new value.
        if (readers.load() == 0)
            retired.clear();
    }

    static inline thread_local const Frame* innermost = nullptr;

    std::atomic<Value*> current;
    mutable std::atomic<int> readers { 0 };
    juce::CriticalSection writeLock;
    std::vector<std::unique_ptr<Value>> retired;

    JUCE_DECLARE_NON_COPYABLE (Published)
};

/** A list published whole; see Published. */
template <typename Item>
using PublishedList = Published<std::vector<Item>>;

} // namespace tarnwick
