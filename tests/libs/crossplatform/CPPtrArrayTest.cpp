/*
 * Tells apart three pointer arrays by what they do to an element that leaves them: nothing, delete
 * it, or call its release. Items write each event to a shared log, and the tests compare its order
 * with what clear, erase, take or the end of a scope should cause.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPPtrArray.h"

namespace {
// Shared by all the tests here, so each one clears it first.
std::vector<std::string> gLog;

struct Item {
    explicit Item(std::string n, CPPtrArray<Item>* watched = nullptr) : name(std::move(n)), array(watched) {}
    virtual ~Item() {
        gLog.push_back("delete " + name);
        // The array must drop an element before deleting it, or a destructor that looks back into
        // the array would find itself there.
        if (array) {
            EXPECT_EQ(array->indexOf(this), -1) << "an element is out of the array when released";
        }
    }
    void release() { gLog.push_back("release " + name); }
    std::string name;
    CPPtrArray<Item>* array;
};
} // namespace

TEST(PtrArray, AutoArrayDeletesLastToFirst) {
    gLog.clear();
    CPAutoPtrArray<Item> array;
    array.push_back(new Item("A", &array));
    array.push_back(new Item("B", &array));
    array.push_back(new Item("C", &array));
    EXPECT_EQ(array.size(), 3u);
    EXPECT_EQ(array[1]->name, "B");
    EXPECT_EQ(array.indexOf(array[2]), 2);
    array.clear();
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(gLog, (std::vector<std::string>{"delete C", "delete B", "delete A"}));
    // A second clear finds nothing, so the log stays at three entries.
    array.clear();
    EXPECT_EQ(gLog.size(), 3u);
}

TEST(PtrArray, DestructionOwnsOrNot) {
    gLog.clear();
    // Both outlive the inner blocks, so their own "delete" entries come after the last check.
    Item a("a"), b("b");
    {
        CPPtrArray<Item> plain;
        plain.push_back(&a);
        plain.push_back(&b);
    }
    EXPECT_TRUE(gLog.empty()) << "a plain array leaves its elements alive";
    {
        CPAutoPtrArray<Item> owning;
        owning.push_back(new Item("x"));
        owning.push_back(new Item("y"));
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"delete y", "delete x"}));
}

TEST(PtrArray, RefArraysReleaseReferences) {
    gLog.clear();
    Item a("a"), b("b");
    {
        CPRefCopyPtrArray<Item> refs;
        refs.push_back(&a);
        refs.push_back(&b);
        // erase releases "a" at once; "b" is released when refs goes out of scope.
        refs.erase(0);
        EXPECT_EQ(refs.size(), 1u);
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"release a", "release b"}));
}

TEST(PtrArray, TakeDoesNotRelease) {
    gLog.clear();
    CPAutoPtrArray<Item> array;
    array.push_back(new Item("t"));
    Item* item = array.take(0);
    EXPECT_TRUE(array.empty());
    EXPECT_TRUE(gLog.empty());
    // take passed ownership to the caller, so the item must be deleted here.
    delete item;
}
