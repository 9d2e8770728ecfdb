# Export: the file chosen in the save-file dialog, designs of two report
# types tagged, untagged and tagged again, a new file written; then Import
# from that file (the open-file dialog), everything taken. The stores are
# compared afterwards, export file included. (No dump of the export window:
# it opens with no control focused on the headless toolkit and with the
# first field focused on Qt, a difference not settled yet.)
run EXPORTDESIGNS
window EXPORTDESIGNS
press ?SelectFile
file "EXPORT1.TPS"
press ?Tag
choose ?Types "Invoice"
choose ?Designs 2
press ?Tag
press ?UntagAll
press ?Tag
choose ?Designs 1
press ?Tag
expect ?Designs ItemIcons "CHECKON.ICO|CHECKON.ICO"
expect ?NewFile Disabled "0"
press ?NewFile
expect ?Designs Selected "1"
press ?Close
run IMPORTDESIGNS
file "EXPORT1.TPS"
window IMPORTDESIGNS
choose ?Types "Invoice"
choose ?Designs 1
type ?NewName "Imported invoice"
press ?Import
dump
press ?Close
