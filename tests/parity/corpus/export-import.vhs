# Export: the file chosen in the save-file dialog, designs of two report
# types tagged, untagged and tagged again, a new file written; then Import
# from that file (the open-file dialog), everything taken. The stores are
# compared afterwards, export file included. The export window is dumped as
# it opens: the procedure gives no control the focus, so the first field has
# it, on both toolkits.
run EXPORTDESIGNS
window EXPORTDESIGNS
dump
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
