#include <gtest/gtest.h>
#include "resources/Pictures.h"

TEST (Pictures, EveryCompiledInPictureDecodes)
{
    for (auto& name : vesk::pictures::allNames())
    {
        SCOPED_TRACE (name.toStdString());
        EXPECT_TRUE (vesk::pictures::get (name).isValid());
    }
}
