-- Three million short strings held in an array.
local n = 3000000
local t0 = os.clock()
local a = {}
for i = 0, n - 1 do a[i] = "s" .. i end
print("time " .. (os.clock() - t0) .. " check " .. a[n - 1] .. #a[12345])
