/*
 * The list keeps pointers in the order they were first added, without duplicates or null entries.
 * The first test takes it through adding, indexing, removing, walking and clearing; the second
 * checks a new processor's list.
 */
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The list never looks at a slider, so stand-ins at distinct addresses serve.
QUOXParameterSlider* standIn (int n)
{
    // Static storage gives the same address for the same n on every call; n must stay within 0 to
    // 7, and the pointers must never be dereferenced.
    static char storage[8];
    return reinterpret_cast<QUOXParameterSlider*> (&storage[n]);
}
} // namespace

TEST (QUOXParameterSliderList, KeepsEachSliderOnceInRegistrationOrder)
{
    QUOXParameterSliderList list;
    // The repeated 2 and 0 neither add an entry nor move the first one, leaving 2, 0, 1.
    for (int n : { 2, 0, 2, 1, 0 })
        list.add (standIn (n));
    list.add (nullptr);
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0], standIn (2));
    EXPECT_EQ (list[1], standIn (0));
    EXPECT_EQ (list[2], standIn (1));
    EXPECT_EQ (list[3], nullptr) << "an index past the end gives no slider";

    list.remove (standIn (0));
    EXPECT_FALSE (list.contains (standIn (0)));
    EXPECT_EQ (list.size(), 2);
    list.remove (standIn (5));
    EXPECT_EQ (list.size(), 2) << "removing a slider that is not listed changes nothing";

    int walked = 0;
    for (auto* slider : list)
        walked += slider != nullptr ? 1 : 0;
    EXPECT_EQ (walked, 2);
    list.clear();
    EXPECT_TRUE (list.isEmpty());
}

TEST (QUOXParameterSliderList, TheProcessorStartsWithNoSliders)
{
    QUOXAudioProcessor processor;
    EXPECT_TRUE (processor.parameterSliders.isEmpty());
    EXPECT_EQ (processor.getQUOXActiveEditor(), nullptr);
}
