#pragma once

#include <string_view>

class TDBGridEh;

// Sorts the grid's dataset by one field through the ADO sort text, with the direction taken
// from the title markers: the last marked column decides, a click on the sorted field flips
// it, and an unsorted grid starts ascending. Every column of that field gets the marker, every
// other column none. A grid without an open ADO dataset, or an empty field name, is left as
// it is.
void SortGridByField(TDBGridEh *grid, std::string_view fieldName);
