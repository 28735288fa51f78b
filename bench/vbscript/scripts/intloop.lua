local t0 = os.clock()
local s = 0
for i = 1, 1000000 do s = s + i end
print("time " .. (os.clock() - t0) .. " check " .. s)
