# SPDX-License-Identifier: Apache-2.0
# Sourced by the benchmark scripts: makes the sample store, with its images,
# in the current directory.   sample_store BUILD_DIR SOURCE_DIR
# and writes a jobs file of N one-page invoices to out/inv-NNNNN.pdf.
#   invoice_jobs N > jobs.jsonl
sample_store() {
  "$1/tools/velmor-store/velmor-store" create >/dev/null
  "$1/tools/velmor-store/velmor-store" load "$2/samples/store.json" >/dev/null
  mkdir -p samples && cp -R "$2/samples/images" samples/images
}
invoice_jobs() {
  awk -v n="$1" 'BEGIN {
    for (i = 1; i <= n; i++) {
      printf "{\"type\": \"Invoice\", \"output\": \"out/inv-%05d.pdf\", \"data\": {\"report\": {\"InvoiceNo\": \"INV-%05d\", \"InvoiceDate\": {\"date\": \"2026-12-18\"}, \"CustomerNo\": %d, \"CustomerAddress\": \"Customer %d\\nHigh Street %d\\nBristol\", \"NetTotal\": 30.5, \"VatAmount\": 6.1, \"TotalDue\": 36.6, \"Paid\": false, \"PaymentTerms\": \"Payable within 30 days.\"}, \"records\": [{\"detail\": \"InvoiceHeading\"}", i, i, 4000 + i, i, i % 200
      for (l = 1; l <= 5; l++) printf ", {\"detail\": \"InvoiceLine\", \"values\": {\"LinePos\": %d, \"ArticleNo\": \"ART-%d\", \"Description\": \"Article %d\", \"Quantity\": %d, \"UnitPrice\": 1.22, \"LineAmount\": %.2f}}", l, l, l, l, l * 1.22
      printf ", {\"detail\": \"InvoiceTotals\"}]}}\n"
    }
  }'
}
