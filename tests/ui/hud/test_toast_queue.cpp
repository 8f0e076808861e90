/*
 * Drives the toast queue with add() and age() and reads the outcome from shown(), hidden() and the
 * Result of add(). A toast takes the display, waits, refreshes one of the same name or is dropped,
 * and age() moves the displayed one on until the next takes over. The last test checks the fade
 * curve through course(), which needs no queue.
 */
#include <gtest/gtest.h>

#include "ui/hud/toast_queue.h"

using qv::ui::ToastQueue;
using R = ToastQueue::Result;

TEST(ToastQueue, SameNameRefreshesInPlace) {
    ToastQueue q;
    EXPECT_EQ(q.add("Wave %d cleared in %d s", "", false, true, {int64_t{1}, int64_t{30}}), R::Shown);
    q.age(2.0);
    EXPECT_EQ(q.add("Wave %d cleared in %d s", "New record", true, true, {int64_t{2}, int64_t{28}}), R::Refreshed);
    ASSERT_NE(q.shown(), nullptr);
    EXPECT_EQ(q.shown()->age, 0.0);
    EXPECT_EQ(q.shown()->hint, "New record");
    EXPECT_EQ(std::get<int64_t>(q.shown()->name_args[0]), 2);
    EXPECT_EQ(q.hidden(), 0);
    // A waiting toast is refreshed where it waits.
    q.add("A", "", false, true);
    q.add("B", "", false, true);
    q.add("A", "again", true, true);
    // Three names are live but two entries remain: the shown toast is held outside _toast_queue,
    // and refreshing A neither added a copy nor moved it behind B.
    ASSERT_EQ(q._toast_queue.size(), 2u);
    EXPECT_EQ(q._toast_queue[0].name, "A");
    EXPECT_EQ(q._toast_queue[0].hint, "again");
}

TEST(ToastQueue, ImportantDisplacesAndTheDisplacedResumesWithItsAge) {
    ToastQueue q;
    q.add("first", "", false, true);
    q.add("waiting", "", false, true);
    q.age(2.0);
    EXPECT_EQ(q.add("Save locked", "", true, true), R::Shown);
    EXPECT_EQ(q.shown()->name, "Save locked");
    EXPECT_EQ(q.hidden(), 2);
    // Ends the important toast exactly. None of this time is charged to first, which comes back at
    // 2.0 and so has 3.05 left, 2.0 + 3.05 = 5.05.
    q.age(ToastQueue::TOAST_TIME);
    ASSERT_NE(q.shown(), nullptr);
    EXPECT_EQ(q.shown()->name, "first");
    EXPECT_DOUBLE_EQ(q.shown()->age, 2.0);
    q.age(3.05);
    EXPECT_EQ(q.shown()->name, "waiting");
    q.age(5.05);
    EXPECT_EQ(q.shown(), nullptr);
    EXPECT_EQ(q.hidden(), 0);
    EXPECT_FALSE(q.age(0.1));
}

TEST(ToastQueue, CountsWaitingToasts) {
    for (int n : {0, 2, 5}) {
        ToastQueue q;
        for (int i = 0; i < n; ++i) q.add("Achievement " + std::to_string(i), "Unlocked", false, true);
        EXPECT_EQ(q.shown() != nullptr, n > 0);
        // hidden() leaves out the shown toast, so five added give 4; zero needs its own case, or
        // the sum would ask for -1.
        EXPECT_EQ(q.hidden(), n > 0 ? n - 1 : 0) << n;
    }
}

TEST(ToastQueue, NotificationsOffKeepOnlySaveBands) {
    ToastQueue q;
    EXPECT_EQ(q.add("Level up", "Player level %d", false, false), R::Dropped);
    EXPECT_EQ(q.add("PARTY IN DANGER", "", false, false), R::Dropped);
    EXPECT_EQ(q.add("Save locked", "Load failed · retrying", true, false), R::Shown);
    // Without this the player would play on with nothing saved.
    EXPECT_NE(q.add("Saving failed", "Check disk space and folder permissions.", true, false), R::Dropped);
    EXPECT_EQ(q.add("", "hint", true, true), R::Dropped);
    EXPECT_EQ(q.hidden(), 1);
}

TEST(ToastQueue, Course) {
    struct Case {
        double age, alpha, width;
    };
    // 0.09 s: half way up the fade-in, inside the first pulse.
    const double a009 = 0.5 * (0.74 + 0.26 * std::sin(0.09 / 1.5 * 2 * 3.14159265358979323846 * 3));
    // (4.775 - 4.5) / 0.55 = 0.5, the middle of the fade-out, so alpha and width are both 1 -
    // 0.125 = 0.875.
    const double e = (4.775 - 4.5) / 0.55;
    // At 1.5 the pulse formula would give 0.74, so the expected 1.0 means the pulse is over by
    // then.
    const Case cases[] = {{0.0, 0.0, 1.0},
                          {0.09, a009, 1.0},
                          {1.5, 1.0, 1.0},
                          {4.775, 1 - e * e * e, 1 - e * e * e},
                          {5.05, 0.0, 0.0}};
    for (const Case& c : cases) {
        const auto k = ToastQueue::course(c.age);
        EXPECT_NEAR(k.alpha, c.alpha, 1e-9) << c.age;
        EXPECT_NEAR(k.width, c.width, 1e-9) << c.age;
    }
    EXPECT_NEAR(ToastQueue::course(4.775).alpha, 0.875, 1e-9);
}
