#pragma once
// The fixture of the document tests: a document window on a fake frame, made and shown at
// the fixture's size (Width x Height unless given), stopped and destroyed after each test.
#include "FakeDocumentHost.h"
#include "common/EventLoop.h"
#include "document/Kestrova.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

template <int Width = 160, int Height = 120> class DocumentFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (doc)
            doc->StopComputing();
        doc.reset();
    }

    TKestrova& MakeDocument(int width = Width, int height = Height)
    {
        doc = std::make_unique<TKestrova>(&host);
        doc->resize(width, height);
        doc->show();
        QCoreApplication::processEvents();
        return *doc;
    }

    // Waits until the end of the document's computation has been handled.
    static bool WaitForEnd(TKestrova& d)
    {
        return testenv::WaitFor([&] { return !d.Computing(); });
    }
    bool WaitForEnd() { return WaitForEnd(*doc); }

    FakeDocumentHost host;
    std::unique_ptr<TKestrova> doc;
};
