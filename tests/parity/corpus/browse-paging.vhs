# The report type browse of New layout on a store with fifty more report
# types: line and page scrolling, both ends, the thumb, the keys past the
# last row, the locator typed on the list and in its entry; a type chosen
# and the new design left unsaved.
# load: many-rows.json
run designer 1
window THEREPORTDESIGNER
press "New layout"
window SELECTREPORTTYPE
scroll ?List down
scroll ?List pagedown
scroll ?List pagedown
scroll ?List pageup
scroll ?List bottom
key Down ?List
scroll ?List top
key Up ?List
thumb ?List 50
dump
key R ?List
key Enter
type ?Locator "Report 3"
dump
choose ?List 2
press ?Select
window THEREPORTDESIGNER
expect window Text "Report Designer (Report 31 Delta / Not saved)"
press "Exit Designer"
answer no
