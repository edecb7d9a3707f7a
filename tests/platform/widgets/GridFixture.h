#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/ADODataSet.h"
#include "platform/widgets/DBGridEh.h"

// Errors that reached the application's handler during a test.
std::vector<std::string> &ReportedErrors();

// A grid over an in-memory dataset of `rows` records with the fields
//   id (integer, 1..rows), name (text "name<id>"), code (text "A"/"B"/"C" by id % 3),
//   flag (Boolean: odd ids true; every 5th id Null).
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills the dataset with `rows` records and opens it.
    void open(int rows);
    // Adds a column per field name, each `width` pixels wide.
    void addColumns(const std::vector<std::string> &fields, int width = 60);
    // Shows the grid at this client size and waits until it is exposed.
    void show(int width = 400, int height = 200);
    // A point inside the given grid cell, in grid coordinates.
    QPoint cellCenter(int gridCol, int gridRow) const;

    TMemDataSet dataSet;
    TDataSource source;
    std::unique_ptr<TDBGridEh> grid;
};
