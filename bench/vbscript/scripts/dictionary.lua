local d = {}
local t0 = os.clock()
for i = 1, 50000 do d["k" .. i] = i end
local s = 0
for i = 1, 50000 do
  local v = d["k" .. i]
  if v ~= nil then s = s + v end
end
print("time " .. (os.clock() - t0) .. " check " .. s)
